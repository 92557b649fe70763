// libFuzzer target: one input as a .uv2 text, a .opt text and a .sdcc image,
// separated by NUL bytes. The reader must end; on success the table must
// keep its limits, and writing it and reading the writing again must give
// the same table, settings records and consent record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/project/WorkspaceTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t a = input.find('\0');
  std::string uv2 = input.substr(0, a);
  std::string opt, rest;
  std::optional<std::string> sdcc;
  if (a != std::string::npos) {
    std::size_t b = input.find('\0', a + 1);
    opt = input.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) sdcc = input.substr(b + 1);
  }
  ide::CWorkspaceTree tree;
  ide::CCommonPrjSettings settings("/w/Include", "/w/Lib");
  std::string message;
  if (!tree.ReadProjectTexts(uv2, opt, sdcc, "/prj", settings, message)) {
    if (message.empty()) std::abort();
    return 0;
  }
  if (tree.table.groups.size() > 10 || tree.table.entries.size() > 100) std::abort();
  for (const auto& e : tree.table.entries)
    if (e.group < 1 || e.group > 10 || e.type < 1 || e.type > 6) std::abort();
  ide::CCommonPrjSettings written = settings;
  auto texts = tree.Render("/prj", written, ide::EnvFolders{}, message);
  if (!texts) return 0;  // a path the format cannot hold
  ide::CArchiveWriter image;
  written.Serialize(image);
  ide::CWorkspaceTree again;
  ide::CCommonPrjSettings back("/w/Include", "/w/Lib");
  if (!again.ReadProjectTexts(texts->uv2, texts->opt,
                              std::string(image.Bytes().begin(), image.Bytes().end()), "/prj", back, message))
    std::abort();
  if (!(again.table == tree.table) || !(back.target == written.target) || !(back.c51 == written.c51) ||
      !(back.listing == written.listing) || !(back.bl51Misc == written.bl51Misc) ||
      again.consent.envBin != tree.consent.envBin || again.consent.envReg != tree.consent.envReg)
    std::abort();
  return 0;
}
