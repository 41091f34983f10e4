// Plays the bytes as a player's session on a game in virtual time and stops the run at the first
// broken promise.
//
// Input: up to 8 bytes of seed for the game's generator (little-endian), then events, each a
// kind byte (taken modulo the number of kinds) and its operands, until the bytes run out.
#include "game_rig.h"
#include "invariants.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

enum Event : std::uint8_t {
    Restart,
    ClickOwed,       // the square the sequence expects next, so games get far
    Click,           // + square byte
    DoubleClickOwed, // a press and a double-click press on the square expected next
    DoubleClick,     // + square byte
    TypeBytes,       // + length byte (0 to 63) + that many bytes of speed text
    TypeSpeed,       // + index byte into speedTexts
    AdvanceShort,    // + 1 byte: 0 to 255 ms
    AdvanceLong,     // + 2 bytes: 0 to 655 350 ms in steps of 10 ms
    FireNext,        // exactly to the next tick
    WaitForTurn,     // until the turn opens, at most 10 minutes
    ReplyLevel,      // wait for the turn and repeat the rest of the level correctly
    eventKinds,
};

// Speed texts the mutator would take long to spell: the ends of the range, a half that rounds
// to even, the longest fractions, text replaced by "5" and text still being typed.
const std::array<std::string, 24> speedTexts{"1",
                                             "20",
                                             "5",
                                             "2.24",
                                             "19.999999999999999",
                                             "1.000000000000001",
                                             "10",
                                             "13",
                                             "0",
                                             "21",
                                             "20.1",
                                             "20.000000000000001",
                                             "0.999999999999999",
                                             "-5",
                                             "+12.",
                                             " 7 ",
                                             "4,8",
                                             "1234567890123456",
                                             "",
                                             "-",
                                             ".",
                                             "+,",
                                             "\t",
                                             "1e3"};

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool done() const { return at >= size; }
    // Zero once the bytes have run out.
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::string text(std::size_t length) {
        std::string taken;
        while (length-- > 0 && !done())
            taken += static_cast<char>(next());
        return taken;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Mostly squares on the board; the rest are indices the game must ignore.
int squareFrom(std::uint8_t byte) {
    constexpr std::array<int, 8> offBoard{-1, 4, 5, -2, 100, -100, INT_MIN, INT_MAX};
    return byte < 192 ? byte % Game::squareCount : offBoard[byte % offBoard.size()];
}

class Session {
public:
    explicit Session(std::uint64_t seed) : rig(std::make_unique<MersenneRandom>(), seed) {}

    void play(Bytes& bytes) {
        while (!bytes.done()) {
            apply(bytes);
            stopOnViolation();
            // The checked log and the sounds are of no further use; long inputs stay small.
            checker.dropCheckedChanges();
            rig.sound.plays.clear();
        }
        checker.advance(15 * 60'000);
        stopOnViolation();
    }

private:
    // The slot the next click answers, kept inside the sequence whatever the game's counters say.
    int owedSquare() const {
        const int slot = std::clamp(rig.game.replyCount() + 1, 1, Game::sequenceLength);
        return rig.game.sequence()[static_cast<std::size_t>(slot)];
    }

    void click(int square) {
        rig.game.shape1_Click(square);
        checker.check();
    }

    void doubleClick(int square) {
        rig.game.shape1_Click(square);
        checker.check();
        rig.game.shape1_DblClick(square);
        checker.check();
    }

    void replyLevel() {
        if (checker.runToTurn() == -1)
            return;
        for (int k = 0; k < Game::sequenceLength && rig.game.inputOpen(); ++k) {
            click(owedSquare());
            if (rig.game.inputOpen())
                checker.advance(rig.game.Timer2().interval());
        }
    }

    void apply(Bytes& bytes) {
        switch (bytes.next() % eventKinds) {
        case Restart:
            rig.game.Command1_Click();
            checker.check();
            break;
        case ClickOwed:
            click(owedSquare());
            break;
        case Click:
            click(squareFrom(bytes.next()));
            break;
        case DoubleClickOwed:
            doubleClick(owedSquare());
            break;
        case DoubleClick:
            doubleClick(squareFrom(bytes.next()));
            break;
        case TypeBytes:
            checker.type(bytes.text(bytes.next() % 64));
            break;
        case TypeSpeed:
            checker.type(speedTexts[bytes.next() % speedTexts.size()]);
            break;
        case AdvanceShort:
            checker.advance(bytes.next());
            break;
        case AdvanceLong: {
            const int low = bytes.next();
            const int high = bytes.next();
            checker.advance((high * 256 + low) * 10);
            break;
        }
        case FireNext:
            checker.fireNext();
            break;
        case WaitForTurn:
            checker.runToTurn();
            break;
        case ReplyLevel:
            replyLevel();
            break;
        }
    }

    void stopOnViolation() const {
        if (checker.violations().empty())
            return;
        std::fprintf(stderr, "The game broke its promises:\n");
        for (const std::string& violation : checker.violations())
            std::fprintf(stderr, "  %s\n", violation.c_str());
        std::abort();
    }

    GameRig rig;
    InvariantChecker checker{rig};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    std::uint64_t seed = 0;
    for (int i = 0; i < 8 && !bytes.done(); ++i)
        seed |= std::uint64_t{bytes.next()} << (8 * i);
    try {
        Session session(seed);
        session.play(bytes);
    } catch (const std::exception& error) {
        // The fakes throw where a real window or timer would misbehave: a square that does not
        // exist, a timer interval below 1 ms.
        std::fprintf(stderr, "exception: %s\n", error.what());
        std::abort();
    }
    return 0;
}
