#include "script/variable_store.hpp"

#include <gtest/gtest.h>

#include "fake_platform.hpp"
#include "script/pump_messages.hpp"
#include "script/script_error.hpp"

namespace setup {
namespace {

TEST(TruthTexts, IsTrueText) {
  const std::pair<const char*, bool> cases[] = {
      {"TRUE", true}, {"true", true}, {"TrUe", true}, {"-1", true},  {"1", false},  {"yes", false},
      {" TRUE", false}, {"TRUE ", false}, {"", false}, {"FALSE", false}, {"-01", false}, {"$FFFFFFFF", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsTrueText(text), expected) << "[" << text << "]";
  EXPECT_STREQ(BoolText(true), "TRUE");
  EXPECT_STREQ(BoolText(false), "FALSE");
}

TEST(VariableRefName, OnlyAWholePlaceholderNamesAVariable) {
  const std::pair<const char*, const char*> cases[] = {
      {"$TARGETDIR$", "TARGETDIR"}, {"$a b$", "a b"}, {"TARGETDIR", ""}, {"$TARGETDIR", ""}, {"TARGETDIR$", ""},
      {"$A$B$", ""},                {"$$", ""},       {"$", ""},         {"", ""},           {"x$A$", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(VariableRefName(text), name) << "[" << text << "]";
  EXPECT_EQ(RefOrName("$X$"), "X");
  EXPECT_EQ(RefOrName("X"), "X");
  EXPECT_EQ(RefOrName("$X"), "$X");
}

TEST(VariableStore, NamesIgnoreLetterCaseAndTheFirstMatchWins) {
  VariableStore store;
  store.Define("Target", "one");
  EXPECT_TRUE(store.IsDefined("TARGET"));
  EXPECT_TRUE(store.IsDefined("target"));
  EXPECT_EQ(store.Get("tArGeT"), "one");
  store.Define("TARGET", "two");  // same variable: no second entry
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(store.Items()[0].first, "Target");  // the name keeps the definer's spelling
  EXPECT_EQ(store.Get("Target"), "two");

  store.Append("DUP", "first");
  store.Append("dup", "second");
  EXPECT_EQ(store.Get("Dup"), "first");
  store.Set("DUP", "changed");
  EXPECT_EQ(store.Items()[1].second, "changed");
  EXPECT_EQ(store.Items()[2].second, "second");

  store.Define("", "ignored");
  EXPECT_EQ(store.Count(), 3u);

  // A command's result: the existing variable, else a new one under the upper-cased name.
  store.SetResult("target", "three");
  store.SetResult("Fresh", "new");
  ASSERT_EQ(store.Count(), 4u);
  EXPECT_EQ(store.Items()[0], VariableStore::Pair("Target", "three"));
  EXPECT_EQ(store.Items()[3], VariableStore::Pair("FRESH", "new"));
  EXPECT_THROW(store.SetResult("", "x"), ScriptError);
  EXPECT_EQ(store.Ensure(""), nullptr);
  *store.Ensure("fresh") = "set in place";  // the variable that matches, not a new one
  EXPECT_EQ(store.Count(), 4u);
  EXPECT_EQ(store.Get("FRESH"), "set in place");
  *store.Ensure("Other") = "o";
  EXPECT_EQ(store.Items().back(), VariableStore::Pair("OTHER", "o"));
  store.SetResult("fresh", "new");
  EXPECT_EQ(*store.Value("fresh"), "new");
  EXPECT_EQ(store.Value("MISSING"), nullptr);
  EXPECT_EQ(store.Count(), 5u);
  EXPECT_EQ(store.GetOr("MISSING", "fallback"), "fallback");
  // Only a-z change case: a name with an accented letter is not folded.
  store.Define("\xe9t\xe9", "x");
  EXPECT_FALSE(store.IsDefined("\xc9T\xc9"));
}

// A position found once stays right while the generation stays: values change, the shape
// does not. Any new variable, and a store cleared or replaced, gives a new generation.
TEST(VariableStore, APositionHoldsWhileTheGenerationStays) {
  VariableStore store;
  store.Define("A", "1");
  store.Define("B", "2");
  const size_t generation = store.Generation();
  const size_t b = store.Position("b");
  ASSERT_EQ(b, 1u);
  EXPECT_EQ(store.Position("MISSING"), VariableStore::npos);
  store.Set("B", "3");
  store.Define("a", "4");
  store.SetResult("A", "5");
  EXPECT_EQ(store.Generation(), generation);
  store.ValueAt(b) = "6";
  EXPECT_EQ(store.Get("B"), "6");

  store.Define("C", "");
  const size_t defined = store.Generation();
  EXPECT_NE(defined, generation);
  store.FromText("B,x,A,y");  // the same names elsewhere
  EXPECT_NE(store.Generation(), defined);
  EXPECT_EQ(store.Position("B"), 0u);
  const size_t replaced = store.Generation();
  store.Clear();
  EXPECT_NE(store.Generation(), replaced);
  VariableStore other;  // a different store never shares a generation
  EXPECT_NE(other.Generation(), store.Generation());
}

TEST(VariableStore, UndefinedVariablesRaiseTheirMessages) {
  VariableStore store;
  try {
    store.Get("NOPE");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Attempting to get value of undefined variable NOPE");
  }
  try {
    store.Set("Nope", "1");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Attempting to set value of undefined variable Nope");
  }
  store.Define("Nope", "1");
  store.Set("NOPE", "2");
  EXPECT_EQ(store.Get("nope"), "2");
}

VariableStore Sample() {
  VariableStore store;
  store.Define("TARGETDIR", "C:\\Program Files\\Demo\\");
  store.Define("A", "[$B$]");       // refers to a variable defined after it
  store.Define("B", "b");
  store.Define("C", "$A$$A$");      // refers to one defined before it
  store.Define("PRICE", "5");
  store.Define("EMPTY", "");
  store.Define("LOWER", "x$newline$y");
  return store;
}

TEST(ExpandText, Table) {
  const VariableStore store = Sample();
  const std::pair<const char*, const char*> cases[] = {
      {"$TARGETDIR$app.exe", "C:\\Program Files\\Demo\\app.exe"},
      {"$targetdir$", "C:\\Program Files\\Demo\\"},
      {"$TargetDir$", "C:\\Program Files\\Demo\\"},
      {"a$NEWLINE$b", "a\r\nb"},
      {"a$newline$b", "a$newline$b"},       // the line break only in its exact form
      {"$LOWER$", "x$newline$y"},
      {"$A$", "[b]"},
      {"$C$", "[b][b]"},
      {"costs $5", "costs $5"},             // a lone "$" stays
      {"$PRICE$$", "5$"},
      {"$UNKNOWN$ stays", "$UNKNOWN$ stays"},
      {"[$EMPTY$]", "[]"},
      {"$$B$$", "b"},                       // "$b$" after one pass is a placeholder again
      {"", ""},
      {"no placeholders", "no placeholders"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(store.ExpandText(text), expected) << "[" << text << "]";
}

// One placeholder with plain text around it is the common text; these are the ones where the
// value, the exact line-break form, duplicates, "$" inside names or the bound decide.
TEST(ExpandText, OnePlaceholderAmongPlainText) {
  VariableStore store;
  store.Define("DIR", "C:\\x\\");
  store.Define("REF", "<$DIR$>");           // a value that holds a placeholder
  store.Define("NEWLINE", "not a break");   // reached only by the other spellings
  store.Append("dir", "second");            // a duplicate: its turn in a pass comes after REF's
  store.Define("A$B", "dollar");            // a name holding "$" needs three of them
  store.Define("LONG", std::string(100, 'l'));
  const std::pair<const char*, const char*> cases[] = {
      {"pre$dir$post", "preC:\\x\\post"},
      {"pre$REF$post", "pre<second>post"},  // DIR's turn had passed when REF brought "$DIR$"
      {"$NEWLINE$", "\r\n"},
      {"$NewLine$", "not a break"},
      {"x$A$B$y", "xdollary"},
      {"x$B$y", "x$B$y"},
      {"$$", "$$"},
      {"a$", "a$"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(store.ExpandText(text), expected) << "[" << text << "]";
  EXPECT_EQ(store.ExpandText("$LONG$", 10), "$LONG$");  // past the bound the pass is not taken
  EXPECT_EQ(store.ExpandText("$LONG$", 100), std::string(100, 'l'));

  store.Set("DIR", "D:\\");  // expansion reads the value as it is now
  EXPECT_EQ(store.ExpandText("[$DIR$]"), "[D:\\]");
  VariableStore chain;  // three items named A: after R's turn, the next one in store order
  chain.FromText("A,1,R,$A$,a,2,A,3");
  EXPECT_EQ(chain.ExpandText("$R$"), "2");
  EXPECT_EQ(chain.Get("a"), "1");
  EXPECT_EQ(chain.Position("A"), 0u);

  VariableStore empty_name;  // comma text can make a variable without a name
  empty_name.FromText(",E");
  EXPECT_EQ(empty_name.ExpandText("[$$]"), "[E]");
}

TEST(ExpandText, ValuesAreStoredUnexpanded) {
  VariableStore store = Sample();
  store.Set("B", "new");
  EXPECT_EQ(store.Get("A"), "[$B$]");
  EXPECT_EQ(store.ExpandText("$A$"), "[new]");
  EXPECT_EQ(store.ResolveVariableText("$C$"), "[new][new]");
  EXPECT_EQ(store.ResolveVariableText("c"), "[new][new]");
  EXPECT_EQ(store.ResolveVariableText("UNDEFINED"), "");
}

TEST(ExpandText, SelfReferenceIsBounded) {
  VariableStore store;
  store.Define("X", "a$X$");             // grows by one character per pass
  std::string grown = store.ExpandText("$X$");
  EXPECT_EQ(grown, std::string(kMaxExpandPasses, 'a') + "$X$");

  store.Define("D", "$D$$D$");           // doubles on every pass
  std::string doubled = store.ExpandText("$D$");
  EXPECT_LE(doubled.size(), kMaxExpandedLength);
  EXPECT_GT(doubled.size(), kMaxExpandedLength / 2);  // the last pass that fitted was kept

  store.Define("SAME", "$SAME$");        // no change: stops at once
  EXPECT_EQ(store.ExpandText("$SAME$"), "$SAME$");

  store.Define("P", "$Q$");               // a cycle of two: the text keeps changing
  store.Define("Q", "$P$");
  EXPECT_EQ(store.ExpandText("$P$"), "$P$");  // P then Q in one pass: back where it began
  EXPECT_EQ(store.ExpandText("$Q$"), "$P$");

  VariableStore empty_name;  // a name-less variable (comma text can make one) whose value grows
  empty_name.FromText(",$$$");
  EXPECT_LE(empty_name.ExpandText(",$$$").size(), kMaxExpandedLength);
}

TEST(ExpandText, ALongInputIsNotCutByTheBound) {
  VariableStore store;
  store.Define("V", "v");
  std::string big(kMaxExpandedLength + 10, '.');
  EXPECT_EQ(store.ExpandText(big + "$V$"), big + "v");
}

TEST(ExpandPath, Table) {
  VariableStore store;
  store.Define("TARGETDIR", "C:\\Program Files\\Demo\\");
  store.Define("SHARE", "\\\\server\\share\\");
  const std::pair<const char*, const char*> cases[] = {
      {"$TARGETDIR$\\app.exe", "C:\\Program Files\\Demo\\app.exe"},
      {"$SHARE$\\dir\\\\file", "\\\\server\\share\\dir\\file"},
      {"a\\\\\\b", "a\\\\b"},          // three become two
      {"a\\\\\\\\b", "a\\\\b"},        // four become two
      {"\\\\\\\\x", "\\\\\\x"},        // a leading pair survives: one put back in front
      {"C:\\one\\", "C:\\one\\"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(store.ExpandPath(text), expected) << "[" << text << "]";
}

TEST(VariablesText, RoundTripsTheStore) {
  VariableStore store;
  store.Define("TARGETDIR", "C:\\Program Files\\Demo\\");
  store.Define("QUOTE", "say \"hi\", then leave");
  store.Define("LINES", "one\r\ntwo");
  store.Define("EMPTY", "");
  store.Define("PLAIN", "x");
  const std::string text = store.ToText();
  const std::string head = "TARGETDIR,\"C:\\Program Files\\Demo\\\",QUOTE,";
  EXPECT_EQ(text.substr(0, head.size()), head);
  VariableStore back;
  back.Define("OLD", "gone");
  back.FromText(text);
  EXPECT_EQ(back.Items(), store.Items());
  EXPECT_EQ(back.ExpandText("$plain$"), "x");  // the search patterns follow the new contents

  back.FromText("A,1,B");  // a name without a value
  ASSERT_EQ(back.Count(), 2u);
  EXPECT_EQ(back.Get("B"), "");
}

TEST(PumpMessages, ProcessesAMessageOrWaitsForTheWorker) {
  testing::FakeUi ui;
  testing::FakeWorker worker;
  PumpMessages(ui, false, &worker);
  PumpMessages(ui, false, nullptr);
  EXPECT_EQ(ui.messages, 2);
  EXPECT_EQ(worker.waits, 0);
  PumpMessages(ui, true, &worker);
  PumpMessages(ui, true, nullptr);
  EXPECT_EQ(ui.messages, 2);
  EXPECT_EQ(worker.waits, 1);
}

}  // namespace
}  // namespace setup
