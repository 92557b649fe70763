/*
 * Pins the rules for stored settings and for scripted message-box answers. The profile tests write
 * typed values into a CMemoryProfile and read them back against a default; the prompt tests queue
 * answers, ask questions, and compare the returned answers with what the listener heard. Every
 * test builds its own objects, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "ide/shell/core/IProfile.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {
namespace {

TEST(ProfileInt, OnlyWholeDecimalNumbersRead) {
  // An empty value means the text is refused as a whole: "12x" does not give 12, and 99999999999,
  // beyond a 32-bit int, is not wrapped or clamped.
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"59422", 59422}, {"-3", -3}, {"+7", 7}, {"", std::nullopt}, {"12x", std::nullopt},
               {"0x10", std::nullopt}, {" 5", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(MemoryProfile, TypesAndDefaults) {
  CMemoryProfile p;
  p.WriteProfileString("Bars\\Output", "DockBarID", "left");
  // "left" is stored but is no number, so the caller's default comes back rather than 0.
  EXPECT_EQ(p.GetProfileInt("Bars\\Output", "DockBarID", 59422), 59422);
  p.WriteProfileInt("Bars\\Output", "Visibility", 0);
  // The default 1 differs from the stored 0, which proves that a stored zero is not taken for a
  // missing entry.
  EXPECT_EQ(p.GetProfileInt("Bars\\Output", "Visibility", 1), 0);
  EXPECT_EQ(p.GetProfileString("Nowhere", "x", "dflt"), "dflt");
  p.WriteProfileBinary("Bars\\Output", "Place", {1, 2, 3});
  EXPECT_EQ(p.GetProfileBinary("Bars\\Output", "Place"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(p.GetProfileBinary("Bars\\Output", "Missing"));
}

TEST(MemoryProfile, DeletingASectionTakesItsSubsectionsOnly) {
  CMemoryProfile p;
  p.WriteProfileInt("Bars", "a", 1);
  p.WriteProfileInt("Bars\\Output", "b", 2);
  // "BarsX" begins with "Bars" but has no backslash after it, so a bare prefix match would wrongly
  // delete it.
  p.WriteProfileInt("BarsX", "c", 3);
  p.DeleteSection("Bars");
  EXPECT_FALSE(p.Has("Bars", "a"));
  EXPECT_FALSE(p.Has("Bars\\Output", "b"));
  EXPECT_TRUE(p.Has("BarsX", "c"));
}

TEST(ScriptedPrompt, AnswersInOrderAndFallsBackToTheDefaultButton) {
  CScriptedPrompt prompt;
  prompt.QueueAnswer(PromptAnswer::No);
  prompt.QueueAnswer(PromptAnswer::Yes);  // an Ok box has no Yes: its default is taken
  std::vector<std::string> heard;
  prompt.SetListener([&](const CScriptedPrompt::Record& r) {
    heard.push_back(r.request.text + "->" + AnswerName(r.answer));
  });
  EXPECT_EQ(prompt.Ask({"", "a", PromptButtons::YesNoCancel, PromptIcon::Question}), PromptAnswer::No);
  EXPECT_EQ(prompt.Ask({"", "b", PromptButtons::Ok, PromptIcon::None}), PromptAnswer::Ok);
  EXPECT_EQ(prompt.Ask({"", "c", PromptButtons::YesNoCancel, PromptIcon::None}), PromptAnswer::Yes);
  // No queued answer is left by the fourth question, so the box gives its default.
  EXPECT_EQ(prompt.Ask({"", "d", PromptButtons::OkCancel, PromptIcon::None}), PromptAnswer::Ok);
  EXPECT_EQ(heard, (std::vector<std::string>{"a->no", "b->ok", "c->yes", "d->ok"}));
  ASSERT_EQ(prompt.Records().size(), 4u);
}

TEST(ScriptedPrompt, AnswerWordsReadWithoutCase) {
  PromptAnswer a;
  // The variable has no value until a parse succeeds, hence the ASSERT before it is read.
  ASSERT_TRUE(ParseAnswer("Cancel", a));
  EXPECT_EQ(a, PromptAnswer::Cancel);
  ASSERT_TRUE(ParseAnswer("YES", a));
  EXPECT_EQ(a, PromptAnswer::Yes);
  EXPECT_FALSE(ParseAnswer("maybe", a));
}

}  // namespace
}  // namespace ide
