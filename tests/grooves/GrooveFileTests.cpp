// Groove files: the written form of a loop set, read back exactly, and every
// fault in one reported where it stands.

#include "grooves/GrooveFile.h"
#include "engine/LoopSetRenderer.h"

#include <gtest/gtest.h>

namespace
{
    const char* const sambaText =
        "# a small samba\n"
        "ritmolux-groove 1\n"
        "name \"My Samba\"\n"
        "tempo 96\n"
        "bars 2\n"
        "feel samba\n"
        "one-shot Apito1 Whistle\n"
        "\n"
        "part Surdos pocket 4\n"
        "player Surdo  level 0  pan -0.1  ....X.......X... | ....X.......X...\n"
        "player Surdo2 level -3           X.......X....... | X.......X.......\n"
        "part Tamborim\n"
        "player Tamb   pan 0.3            X.xx.x.x.X.xx.x. | X.xx.x.x.X.xx.x.\n";

    // Handing over the size as well as the pointer keeps an embedded zero byte, as in the
    // control-character case, inside the parsed input.
    GrooveFile::Result parseText (const std::string& text)
    {
        return GrooveFile::parse (text.data(), text.size());
    }

    /** The schedule and the render are all a score changes; two scores that
        give the same bytes play the same. */
    void expectRendersAlike (const Catalogue::GrooveScore& a, const Catalogue::GrooveScore& b)
    {
        // Each track of a is compared by exact equality with the track of the same index in b. The
        // failure message numbers tracks from 1.
        const auto audioA = LoopSetRenderer::render (a);
        const auto audioB = LoopSetRenderer::render (b);

        for (size_t t = 0; t < audioA.size(); ++t)
            EXPECT_TRUE (audioA[t] == audioB[t]) << a.name << ", track " << t + 1;
    }
}

// Style "User" and mix "Mix" appear nowhere in the text, so they are defaults. The spaces around
// "|" are dropped from the stored pattern.
TEST (GrooveFile, ReadsTheWrittenFormWithItsDefaults)
{
    // The stroke count below is 4 + 4 + 18. Surdo and Surdo2 have two X per bar over 2 bars.
    // Tamb's bar "X.xx.x.x.X.xx.x." has 2 X and 7 x, which makes 9 per bar and 18 in all, so
    // lower-case x counts as a stroke too.
    const auto result = parseText (sambaText);
    ASSERT_TRUE (result.ok()) << result.error.describe ("samba.groove");

    const auto& score = *result.score;
    EXPECT_EQ (score.name, "My Samba");
    EXPECT_EQ (score.style, "User");
    EXPECT_EQ (score.mixName, "Mix");
    EXPECT_DOUBLE_EQ (score.bpm, 96.0);
    EXPECT_EQ (score.bars, 2);
    EXPECT_EQ (score.feel, Catalogue::Feel::samba);
    EXPECT_EQ (score.oneShot, "Apito1");
    EXPECT_EQ (score.oneShotName, "Whistle");
    ASSERT_EQ (score.parts.size(), 2u);
    EXPECT_EQ (score.parts[0].trackName, "Surdos");
    EXPECT_FLOAT_EQ (score.parts[0].pocketMs, 4.0f);
    ASSERT_EQ (score.parts[0].voices.size(), 2u);
    EXPECT_EQ (score.parts[0].voices[0].pattern, "....X.......X...|....X.......X...");
    EXPECT_FLOAT_EQ (score.parts[0].voices[0].pan, -0.1f);
    EXPECT_FLOAT_EQ (score.parts[0].voices[1].gainDb, -3.0f);
    EXPECT_FLOAT_EQ (score.parts[1].voices[0].pan, 0.3f);

    // The strokes land where the pattern puts them.
    EXPECT_EQ (LoopSetRenderer::schedule (score).size(), 4u + 4u + 18u);
}

// The audio, not field by field equality, stands for everything a score changes. Only name,
// variation and halfTime are checked directly, because they are not all visible in the sound.
TEST (GrooveFile, EveryBuiltInSetWrittenOutAndReadBackRendersTheSameAudio)
{
    for (const auto& groove : Catalogue::allGrooves())
    {
        const auto text = GrooveFile::write (groove);
        const auto back = GrooveFile::parse (text);
        ASSERT_TRUE (back.ok()) << back.error.describe (groove.name) << "\n" << text;

        const auto& read = *back.score;
        EXPECT_EQ (read.name, groove.name);
        EXPECT_EQ (read.variation, groove.variation);
        EXPECT_EQ (read.halfTime, groove.halfTime);
        // Writing what was read must give back the same bytes. A second save of an unedited groove
        // then leaves the file unchanged.
        EXPECT_EQ (GrooveFile::write (read), text) << "writing is stable";
        expectRendersAlike (groove, read);
    }
}

// Negative zero is written as plain "0", and -7.3f as "-7.3" rather than its full float digits.
// The trailing space or newline in each expected substring makes sure no further digits follow.
TEST (GrooveFile, WritesNumbersTheShortestWayThatReadsBackExactly)
{
    auto score = *parseText (sambaText).score;
    score.parts[0].voices[0].pan = -0.0f;
    score.parts[0].voices[0].gainDb = -7.3f;
    score.parts[0].pocketMs = 2.5f;
    score.bpm = 101.25;

    const auto text = GrooveFile::write (score);
    EXPECT_TRUE (text.contains ("level -7.3 ")) << text;
    EXPECT_TRUE (text.contains ("pan 0 ")) << text;
    EXPECT_TRUE (text.contains ("pocket 2.5\n")) << text;
    EXPECT_TRUE (text.contains ("tempo 101.25\n")) << text;

    const auto back = GrooveFile::parse (text);
    ASSERT_TRUE (back.ok());
    // Exact float equality: the short form "-7.3" must parse back to the very same float that was
    // written.
    EXPECT_EQ (back.score->parts[0].voices[0].gainDb, -7.3f);
    EXPECT_EQ (GrooveFile::write (*back.score), text);
}

// Identical text yields the same variation, while an extra comment line changes it. The variation
// therefore depends on the file's bytes, comments included, not only on what they describe.
TEST (GrooveFile, AFileThatNamesNoVariationTakesItFromItsContent)
{
    const auto a = parseText (sambaText);
    const auto b = parseText (std::string (sambaText) + "# one more comment\n");
    const auto again = parseText (sambaText);
    ASSERT_TRUE (a.ok() && b.ok() && again.ok());

    EXPECT_EQ (a.score->variation, again.score->variation);
    EXPECT_NE (a.score->variation, b.score->variation);

    // The variation changes the drift of the strokes, not which are played.
    const auto strokesA = LoopSetRenderer::schedule (*a.score);
    const auto strokesB = LoopSetRenderer::schedule (*b.score);
    // The same number of strokes is expected; only their frames may move.
    ASSERT_EQ (strokesA.size(), strokesB.size());

    bool differs = false;

    for (size_t i = 0; i < strokesA.size(); ++i)
        differs = differs || strokesA[i].frame != strokesB[i].frame;

    EXPECT_TRUE (differs);
}

// The text is rewritten with CRLF line ends, with each double space turned into a tab (so "Surdo
// level" becomes "Surdo\tlevel"), and with bar lines framing Surdo's pattern at both ends. A UTF-8
// byte order mark is then put in front.
TEST (GrooveFile, TakesLineEndsByteOrderMarkTabsAndFramingBarLines)
{
    auto text = juce::String (sambaText).replace ("\n", "\r\n").replace ("  ", "\t");
    text = text.replace ("....X.......X... | ....X.......X...", "| ....X.......X... | ....X.......X... |");
    const auto utf8 = std::string ("\xef\xbb\xbf") + text.toStdString();

    const auto result = parseText (utf8);
    ASSERT_TRUE (result.ok()) << result.error.describe ("crlf.groove");
    // The framing bars add no empty bars: the stored pattern equals the unframed one.
    EXPECT_EQ (result.score->parts[0].voices[0].pattern, "....X.......X...|....X.......X...");
}

TEST (GrooveFile, ReportsEachFaultWithItsLineAndColumn)
{
    struct Case
    {
        const char* from;     // replaced in sambaText ...
        const char* to;       // ... by this
        int line, column;
        const char* says;
    };

    const Case cases[] = {
        { "player Surdo  level", "player Surdoo level", 10, 8, "unknown instrument \"Surdoo\"" },
        { "player Surdo  level", "player surdo  level", 10, 8, "did you mean \"Surdo\"" },
        { "X.xx.x.x.X.xx.x. | X.xx", "X.xx.x.x.X.xx.x | X.xx", 13, 34, "bar 1 has 15 steps" },
        { "X.......X....... | X.......X.......", "X.......X.......", 11, 34, "the pattern has 1 bar and the groove 2 (line 5)" },
        { "X.xx.x.x.X.xx.x. | X.xx", "X.xx.x.x.X.xZ.x. | X.xx", 13, 46, "\"Z\" is not a step" },
        { "X.......X....... | X.......X.......", "X.......X... | X.......X...", 11, 34, "on a grid of 16 (line 10)" },
        { "tempo 96", "tempo 500", 4, 7, "the tempo 500 is out of range: 40 to 240 BPM" },
        { "tempo 96", "tempo fast", 4, 7, "not a number of BPM" },
        { "tempo 96", "tempo 1e2", 4, 7, "not a number of BPM" },
        { "bars 2", "bars 3", 5, 6, "bars must be 1, 2 or 4" },
        { "tempo 96\nbars 2", "tempo 70\nbars 4", 4, 7, "4 bars at this tempo make a loop of 13.7 s; a loop lasts at most 12 s" },
        { "feel samba", "feel polka", 6, 6, "unknown feel \"polka\"" },
        { "ritmolux-groove 1", "ritmolux-groove 2", 2, 17, "newer Ritmolux" },
        { "ritmolux-groove 1", "groove 1", 2, 1, "starts with the line \"ritmolux-groove 1\"" },
        { "tempo 96", "tempo 96\ntempo 97", 5, 1, "given twice (first on line 4)" },
        { "level -3", "level -99", 11, 21, "the level is a number of dB" },
        { "pan 0.3", "pan 2", 13, 19, "the pan is a number from -1" },
        { "pocket 4", "pocket 400", 9, 20, "pocket is a number of milliseconds" },
        { "name \"My Samba\"", "name \"My Samba", 3, 6, "no closing \"" },
        { "name \"My Samba\"", "name \"A name far too long for any display to show\"", 3, 6, "longer than 40 characters" },
        { "part Tamborim\n", "part Tamborim\npart Empty\n", 12, 1, "the part \"Tamborim\" has no players" },
        { "part Surdos pocket 4\n", "", 9, 1, "a player belongs to a part" },
        { "feel samba\n", "feel samba\nswing 3\n", 7, 1, "unknown word \"swing\"" },
        { "one-shot Apito1 Whistle\n", "", 0, 0, "no \"one-shot\" line" },
        { "tempo 96\n", "part X\nplayer Tamb x...x...x...x...|x...x...x...x...\ntempo 96\n", 6, 1, "belongs before the first part" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String (sambaText).replace (c.from, c.to).toStdString();
        // If a from-string stopped matching sambaText, the text would stay valid and the case
        // would prove nothing; this assertion stops that.
        ASSERT_NE (text, std::string (sambaText)) << c.from;

        const auto result = parseText (text);
        ASSERT_FALSE (result.ok()) << c.says;
        const auto& error = result.error;
        EXPECT_TRUE (error.message.contains (c.says)) << error.message << "\n  wanted: " << c.says;
        EXPECT_EQ (error.line, c.line) << c.says;
        EXPECT_EQ (error.column, c.column) << c.says;
    }
}

// Columns count characters, not bytes. In the surrogate case, the three-byte character before the
// space takes one column, so the bad bytes land at column 9, after 6 for `name "`, 1 for that
// character and 1 for the space.
TEST (GrooveFile, RefusesWhatIsNotAReasonableTextFile)
{
    struct Case
    {
        std::string bytes;
        int line, column;
        const char* says;
    };

    const Case cases[] = {
        { "", 0, 0, "the file is empty" },
        { "# nothing but a comment\n", 0, 0, "the file is empty" },
        { "ritmolux-groove 1\nname \"Sa\xc3\x28\"\n", 2, 9, "not UTF-8 text (byte 0xC3)" },
        { "ritmolux-groove 1\nname \"\xe2\x82\xac \xed\xa0\x80\"\n", 2, 9, "not UTF-8" },      // a surrogate
        { "ritmolux-groove 1\nname \"\xc0\xaf\"\n", 2, 7, "not UTF-8" },                        // overlong
        { std::string ("ritmolux-groove 1\nname x\0y\n", 27), 2, 7, "control character 0x00" },
        { "ritmolux-groove 1\n" + std::string ((size_t) GrooveFile::maxLineChars + 1, '#') + "\n", 2, 1001, "longer than 1000" },
        { std::string ((size_t) GrooveFile::maxBytes + 1, '\n'), 0, 0, "at most 64 KiB" },
        { "ritmolux-groove 1\r\nname x\rtempo 90\r\n", 2, 7, "carriage return without a line feed" },
    };

    for (const auto& c : cases)
    {
        const auto result = parseText (c.bytes);
        ASSERT_FALSE (result.ok()) << c.says;
        EXPECT_TRUE (result.error.message.contains (c.says)) << result.error.message << "\n  wanted: " << c.says;
        EXPECT_EQ (result.error.line, c.line) << c.says;
        EXPECT_EQ (result.error.column, c.column) << c.says;
    }
}

// The parser reports the player that takes the cycle over the limit, at its pattern's column.
TEST (GrooveFile, HoldsAtMostTheStrokesThatLoadInABuiltInSetsTime)
{
    const auto full = juce::String::repeatedString ("x", 16);
    juce::String text = "ritmolux-groove 1\nname Busy\ntempo 120\nbars 4\nfeel samba\none-shot Claps\npart A\n";

    // Each player here plays 64 strokes (16 x over 4 bars), so maxStrokes / 64 players fill the
    // limit exactly. The ensuing line adds one more.
    for (int v = 0; v < GrooveFile::maxStrokes / 64; ++v)
        text << "player Caixa " << full << "|" << full << "|" << full << "|" << full << "\n";

    EXPECT_TRUE (GrooveFile::parse (text).ok()) << GrooveFile::parse (text).error.message;

    text << "part B\nplayer Tamb x...............|................|................|................\n";
    const auto result = GrooveFile::parse (text);
    ASSERT_FALSE (result.ok());
    EXPECT_EQ (result.error.message, "the groove has more than 384 strokes a cycle (with this player's, 385)");
    EXPECT_EQ (result.error.line, 15);
    EXPECT_EQ (result.error.column, 13);
}

TEST (GrooveFile, TheUsersGuideExampleReadsAndPlays)
{
    // The one complete example of the format, as the guide prints it.
    const auto guide = juce::File (RITMOLUX_README).loadFileAsString();
    const auto start = guide.indexOf ("```\n# Lines starting with # are comments.");
    ASSERT_GE (start, 0);
    // Adding 4 skips the opening fence and its newline; the example ends at the next fence.
    const auto body = guide.substring (start + 4);
    const auto example = body.substring (0, body.indexOf ("```"));

    const auto result = GrooveFile::parse (example);
    ASSERT_TRUE (result.ok()) << result.error.describe ("README.md example");
    EXPECT_EQ (result.score->name, "Bloco da Rua");
    EXPECT_EQ (result.score->parts.size(), 3u);
    EXPECT_FALSE (LoopSetRenderer::schedule (*result.score).empty());
}

TEST (GrooveFile, ErrorsReadAsCompilersWriteThem)
{
    EXPECT_EQ ((GrooveFile::Error { 3, 7, "bad" }).describe ("a.groove"), "a.groove:3:7: bad");
    EXPECT_EQ ((GrooveFile::Error { 0, 0, "too large" }).describe ("a.groove"), "a.groove: too large");
}

TEST (GrooveFile, ReadsAFileAndRefusesALargeOneBeforeReadingIt)
{
    const juce::TemporaryFile good (".groove"), large (".groove");
    ASSERT_TRUE (good.getFile().replaceWithText (sambaText));
    // The oversized file holds only zero bytes. Its expected message is the size one, not a
    // control-character fault, which shows the size is checked before the content.
    juce::MemoryBlock zeros ((size_t) GrooveFile::maxBytes + 10, true);
    ASSERT_TRUE (large.getFile().replaceWithData (zeros.getData(), zeros.getSize()));

    EXPECT_TRUE (GrooveFile::read (good.getFile()).ok());
    EXPECT_TRUE (GrooveFile::read (large.getFile()).error.message.contains ("at most 64 KiB"));
    EXPECT_TRUE (GrooveFile::read (good.getFile().getSiblingFile ("absent.groove")).error.message.contains ("cannot be read"));
}
