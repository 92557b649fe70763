// libFuzzer target: one input as a .uv2 text, a .opt text and a .sdcc image,
// separated by NUL bytes. The reader must end; on success the table must
// keep its limits, and the writing must read back to the same table and
// consent record and write the same texts again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/project/WorkspaceTreeCore.h"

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
  ide::CWorkspaceTreeCore tree;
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
  ide::CWorkspaceTreeCore again;
  ide::CCommonPrjSettings back("/w/Include", "/w/Lib");
  if (!again.ReadProjectTexts(texts->uv2, texts->opt,
                              std::string(image.Bytes().begin(), image.Bytes().end()), "/prj", back, message))
    std::abort();
  // The writing is a fixed point: what it reads back writes the same texts.
  ide::CCommonPrjSettings rewritten = back;
  auto second = again.Render("/prj", rewritten, ide::EnvFolders{}, message);
  if (!second || second->uv2 != texts->uv2 || second->opt != texts->opt || !(again.table == tree.table) ||
      (tree.consent.envBin && again.consent.envBin != tree.consent.envBin) ||
      (tree.consent.envReg && again.consent.envReg != tree.consent.envReg))
    std::abort();
  return 0;
}
