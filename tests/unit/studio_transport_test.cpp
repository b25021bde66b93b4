// The studio's transport as row arithmetic: bar jumps, the loop, pause, and
// seeks that land on their row.
#include "music/tempo.h"
#include "studio/transport.h"

#include <gtest/gtest.h>

namespace {

// Another production's: 12 rows a bar, so nothing of the shipped 8 and 32 fits.
constexpr Tempo kWaltz{127.5, 4, 3};

TEST(StudioTransport, BarKeysGoToBarStartsWithinTheSong) {
    // Bars are 32 rows here. Back goes to the start of the bar before the one holding the row, so
    // 70, in the bar from 64, gives 32. A jump is eight bars counted from the bar's start: 40
    // gives 32 + 256 = 288, and 300 gives 288 - 256 = 32.
    struct Case {
        TransportKey key;
        double row;
        // The end limits where a key may land: with 1000 rows the last bar starts at 31 * 32 =
        // 992. With 1024 rows it is 992 as well, because a bar starting at 1024 would start at the
        // end.
        double songRows;
        double to;
    } cases[] = {
        {TransportKey::BarForward, 0.0, 1000.0, 32.0},
        {TransportKey::BarForward, 31.9, 1000.0, 32.0},
        {TransportKey::BarForward, 32.0, 1000.0, 64.0},
        {TransportKey::BarForward, 63.99999999, 1000.0, 96.0},  // a rounding error below a bar line is on it
        {TransportKey::BarBack, 70.0, 1000.0, 32.0},
        {TransportKey::BarBack, 64.0, 1000.0, 32.0},
        {TransportKey::BarBack, 10.0, 1000.0, 0.0},
        {TransportKey::JumpForward, 40.0, 1000.0, 288.0},
        {TransportKey::JumpBack, 300.0, 1000.0, 32.0},
        {TransportKey::JumpBack, 100.0, 1000.0, 0.0},
        {TransportKey::BarForward, 990.0, 1000.0, 992.0},  // the last bar, not past the end
        {TransportKey::JumpForward, 900.0, 1000.0, 992.0},
        {TransportKey::BarForward, 992.0, 1000.0, 992.0},
        {TransportKey::BarForward, 1000.0, 1024.0, 992.0},  // a song ending on a bar line
        {TransportKey::BarForward, 5000.0, 0.0, 5024.0},    // length unknown: no end
        {TransportKey::Start, 700.0, 1000.0, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh transport for each case, so the two flags checked below could only have been set
        // by this one key.
        Transport transport;
        const TransportMove move = pressKey(transport, c.key, c.row, c.songRows, kShippedTempo);
        // Holds even when the target is the row already playing, as from 992 to 992.
        EXPECT_TRUE(move.seek) << c.row;
        EXPECT_EQ(move.row, c.to) << "key " << static_cast<int>(c.key) << " at " << c.row;
        EXPECT_FALSE(transport.paused);
        EXPECT_FALSE(transport.looping);
    }
}

TEST(StudioTransport, RowAndBeatKeysStepFromTheRowOrBeatHoldingThePlayhead) {
    // Going back counts from the start of the row or beat that holds the playhead: 520.3 is in row
    // 520 and gives 519, and 523.5 is in the beat from 520 and gives 512.
    struct Case {
        TransportKey key;
        double row;
        // A step whose target would start at or past the end stays on the last one inside: from
        // 995 of 1000 rows the next beat would be 1000, so it lands on 992.
        double songRows;
        double to;
    } cases[] = {
        {TransportKey::RowForward, 520.0, 1000.0, 521.0},
        {TransportKey::RowForward, 520.3, 1000.0, 521.0},        // from an exact seek between rows
        {TransportKey::RowForward, 520.9999999, 1000.0, 522.0},  // a rounding error below a row is on it
        {TransportKey::RowBack, 520.0, 1000.0, 519.0},
        {TransportKey::RowBack, 520.3, 1000.0, 519.0},
        {TransportKey::RowBack, 0.0, 1000.0, 0.0},
        {TransportKey::RowBack, 0.5, 1000.0, 0.0},
        {TransportKey::RowForward, 998.5, 999.5, 999.0},  // the last row that starts inside the song
        {TransportKey::RowForward, 999.0, 999.5, 999.0},
        {TransportKey::RowForward, 5000.0, 0.0, 5001.0},  // length unknown: no end
        {TransportKey::BeatForward, 520.0, 1000.0, 520.0 + kShippedTempo.rowsPerBeat},
        {TransportKey::BeatForward, 517.0, 1000.0, 520.0},
        {TransportKey::BeatBack, 520.0, 1000.0, 520.0 - kShippedTempo.rowsPerBeat},
        {TransportKey::BeatBack, 523.5, 1000.0, 520.0 - kShippedTempo.rowsPerBeat},
        {TransportKey::BeatBack, 3.0, 1000.0, 0.0},
        {TransportKey::BeatForward, 995.0, 1000.0, 1000.0 - kShippedTempo.rowsPerBeat},
    };
    for (const Case& c : cases) {
        Transport transport;
        const TransportMove move = pressKey(transport, c.key, c.row, c.songRows, kShippedTempo);
        EXPECT_TRUE(move.seek) << c.row;
        // Compared exactly, without a tolerance: a result a hair below its row would show as the
        // row before.
        EXPECT_EQ(move.row, c.to) << "key " << static_cast<int>(c.key) << " at " << c.row;
        EXPECT_FALSE(transport.paused);
        EXPECT_FALSE(transport.looping);
    }
}

TEST(StudioTransport, EveryStepKeyCountsInTheProductionsTempo) {
    // The same rules with 4 rows a beat and 12 a bar. A jump is still eight bars, now 96 rows: 40
    // is in the bar from 36 and goes to 132, and 130 is in the bar from 120 and goes to 24.
    struct Case {
        TransportKey key;
        double row;
        // Near the end a forward key can land behind the playhead: from row 100 of 105 the next
        // bar would start at 108, so the key goes to 96, the last bar start inside.
        double songRows;
        double to;
    } cases[] = {
        {TransportKey::RowForward, 40.0, 1000.0, 41.0},
        {TransportKey::BeatForward, 40.0, 1000.0, 44.0},
        {TransportKey::BeatForward, 37.5, 1000.0, 40.0},
        {TransportKey::BeatBack, 40.0, 1000.0, 36.0},
        {TransportKey::BeatBack, 43.9, 1000.0, 36.0},
        {TransportKey::BarForward, 0.0, 1000.0, 12.0},
        {TransportKey::BarForward, 11.9, 1000.0, 12.0},
        {TransportKey::BarForward, 23.99999999, 1000.0, 36.0},  // a rounding error below a bar line is on it
        {TransportKey::BarBack, 40.0, 1000.0, 24.0},
        {TransportKey::BarBack, 5.0, 1000.0, 0.0},
        {TransportKey::JumpForward, 40.0, 1000.0, 132.0},
        {TransportKey::JumpBack, 130.0, 1000.0, 24.0},
        {TransportKey::BarForward, 100.0, 105.0, 96.0},  // the last bar that starts inside the song
        {TransportKey::JumpForward, 40.0, 105.0, 96.0},
        {TransportKey::BeatForward, 103.0, 105.0, 104.0},
    };
    for (const Case& c : cases) {
        Transport transport;
        const TransportMove move = pressKey(transport, c.key, c.row, c.songRows, kWaltz);
        EXPECT_TRUE(move.seek) << c.row;
        EXPECT_EQ(move.row, c.to) << "key " << static_cast<int>(c.key) << " at " << c.row;
    }

    Transport transport;
    // A phrase is 4 * 12 = 48 rows, and row 100 falls in the third one, from 96 to 144.
    pressKey(transport, TransportKey::LoopPhrase, 100.0, 1000.0, kWaltz);
    EXPECT_TRUE(transport.looping);
    EXPECT_EQ(transport.loopStart, 96.0) << "four bars of 12 rows";
    EXPECT_EQ(transport.loopEnd, 144.0);
    EXPECT_EQ(rowsPerPhrase(kWaltz), 48);
    EXPECT_EQ(rowsPerPhrase(kShippedTempo), 128);
}

TEST(StudioTransport, SpaceTogglesThePauseWithoutMoving) {
    Transport transport;
    // The result says no seek and the change shows in the transport alone, so the caller keeps its
    // row.
    EXPECT_FALSE(pressKey(transport, TransportKey::PlayPause, 77.0, 1000.0, kShippedTempo).seek);
    EXPECT_TRUE(transport.paused);
    EXPECT_FALSE(pressKey(transport, TransportKey::PlayPause, 77.0, 1000.0, kShippedTempo).seek);
    EXPECT_FALSE(transport.paused);
}

TEST(StudioTransport, LLoopsTheFourBarsHoldingTheRowAndEndsTheLoop) {
    Transport transport;
    // Phrases are 128 rows, so row 300 is in the one from 256 to 384. Starting the loop doesn't
    // move the playhead, which is already inside.
    EXPECT_FALSE(pressKey(transport, TransportKey::LoopPhrase, 300.0, 1000.0, kShippedTempo).seek);
    EXPECT_TRUE(transport.looping);
    EXPECT_EQ(transport.loopStart, 256.0);
    EXPECT_EQ(transport.loopEnd, 384.0);

    // The end is exclusive: 383.9 still plays, 384 itself goes back.
    EXPECT_FALSE(loopMove(transport, 383.9, false).seek);
    const TransportMove back = loopMove(transport, 384.0, false);
    EXPECT_TRUE(back.seek);
    EXPECT_EQ(back.row, 256.0);
    EXPECT_TRUE(loopMove(transport, 300.0, true).seek) << "music that ended inside the loop goes back too";

    // The key is a toggle. With the loop off, row 500, past the old end, is left alone.
    pressKey(transport, TransportKey::LoopPhrase, 300.0, 1000.0, kShippedTempo);
    EXPECT_FALSE(transport.looping);
    EXPECT_FALSE(loopMove(transport, 500.0, false).seek);
}

TEST(StudioTransport, AGivenLoopReturnsToItsStart) {
    Transport transport;
    // Set by hand to bounds that the loop key wouldn't give: the start is on no bar line and the
    // end is between two rows.
    transport.looping = true;
    transport.loopStart = 40.0;
    transport.loopEnd = 50.5;
    EXPECT_FALSE(loopMove(transport, 50.0, false).seek);
    EXPECT_FALSE(loopMove(transport, 10.0, false).seek) << "before the loop it plays on into it";
    const TransportMove back = loopMove(transport, 51.0, false);
    EXPECT_TRUE(back.seek);
    EXPECT_EQ(back.row, 40.0);
}

// The studio asks before it draws a frame: any row at or past the end, however
// far (a frame slower than the whole loop), goes to the start; rows inside
// stay, so no frame shows a row at or past the end.
TEST(StudioTransport, EveryRowAtOrPastALoopsEndGoesToItsStart) {
    Transport transport;
    transport.looping = true;
    // A loop of 16 rows, so 63.9 is nearly a full turn past the end and 1000 is many turns.
    transport.loopStart = 32.0;
    transport.loopEnd = 48.0;
    struct Case {
        double row;
        // With the music ended, a row well inside the loop, 40, goes back as well.
        bool musicEnded;
        bool back;
    } cases[] = {
        {32.0, false, false},     {40.0, false, false}, {47.999999, false, false}, {48.0, false, true},
        {48.000001, false, true}, {63.9, false, true},  {1000.0, false, true},     {40.0, true, true},
    };
    for (const Case& c : cases) {
        const TransportMove move = loopMove(transport, c.row, c.musicEnded);
        EXPECT_EQ(move.seek, c.back) << c.row;
        if (move.seek) {
            // It lands on the start itself and the overshoot is dropped: 63.9 gives 32, not 32 +
            // 15.9.
            EXPECT_EQ(move.row, 32.0) << c.row;
        }
    }
}

TEST(StudioTransport, ASeekLandsOnItsRowNotAHairBefore) {
    // Both tempos are tried because rows per second is a float, and rounding differs from one rate
    // to another.
    for (const Tempo& tempo : {kShippedTempo, kWaltz}) {
        const float rowsPerSecond = rowsPerSecondFor(tempo.beatsPerMinute, tempo.rowsPerBeat);
        for (double row = 0.0; row < 3000.0; row += 1.0) {
            const double seconds = secondsAtRow(rowsPerSecond, row);
            // Turning a row into seconds and back must not come out below it. Anything that takes
            // the whole part would otherwise show row 519 after a seek to 520. The second bound
            // keeps the correction under a billionth of a row.
            EXPECT_GE(rowAt(rowsPerSecond, seconds), row) << row;
            EXPECT_LT(rowAt(rowsPerSecond, seconds), row + 1e-9) << row;
        }
    }
    // 127.5 beats a minute, 4 rows a beat: 8.5 rows a second.
    EXPECT_NEAR(secondsAtRow(rowsPerSecondFor(kWaltz.beatsPerMinute, kWaltz.rowsPerBeat), 124.0), 124.0 / 8.5, 1e-5);
    // A row before the song is held at time zero.
    EXPECT_EQ(secondsAtRow(rowsPerSecondFor(145.0, 8), -5.0), 0.0);
    // At half a row a second, row 3 is six seconds in.
    EXPECT_GE(rowAt(0.5f, secondsAtRow(0.5f, 3.0)), 3.0) << "slow tempos too";
}

TEST(StudioTransport, BarAndBeatCountFromOne) {
    // Row 517.3 has 16 whole bars of 32 behind it and 5.3 rows left, less than a beat of 8: bar
    // 17, beat 1. In the waltz row 40 is three bars and 4 rows: bar 4, beat 2. The last case has
    // bars of 7 * 8 = 56 rows, so row 48 is still in bar 1. Rows below zero count as the very
    // beginning.
    struct Case {
        Tempo tempo;
        double row;
        int bar, beat;
    } cases[] = {
        {kShippedTempo, 0.0, 1, 1},
        {kShippedTempo, 7.9, 1, 1},
        {kShippedTempo, 8.0, 1, 2},
        {kShippedTempo, 31.9, 1, 4},
        {kShippedTempo, 32.0, 2, 1},
        {kShippedTempo, 517.3, 17, 1},
        {kShippedTempo, -3.0, 1, 1},
        {kWaltz, 0.0, 1, 1},
        {kWaltz, 4.0, 1, 2},
        {kWaltz, 11.9, 1, 3},
        {kWaltz, 12.0, 2, 1},
        {kWaltz, 40.0, 4, 2},
        {kWaltz, 47.99999999, 5, 1},       // a rounding error below a bar line is on it
        {Tempo{145.0, 8, 7}, 48.0, 1, 7},  // more than four beats a bar
    };
    for (const Case& c : cases) {
        const BarBeat at = barBeatAt(c.row, c.tempo);
        // The message carries the tempo as well, since row 0 appears under two of them.
        EXPECT_EQ(at.bar, c.bar) << c.row << " at " << c.tempo.rowsPerBeat << "/" << c.tempo.beatsPerBar;
        EXPECT_EQ(at.beat, c.beat) << c.row << " at " << c.tempo.rowsPerBeat << "/" << c.tempo.beatsPerBar;
    }
}

}  // namespace
