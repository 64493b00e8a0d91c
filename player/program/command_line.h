// The player's program parameters, read by position. Any parameter switches the
// player to test behaviour (the collection editor's "Test transitions" starts
// it with a song id, "-1" and a BPM condition).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/program/player_state.h"

// PlayerCommandLine: the parameters after the program name. Set once at
// start-up on the GUI thread; read-only afterwards.
inline std::vector<std::string>& PlayerCommandLine = Player.settings.PlayerCommandLine;

// SetPlayerCommandLine: the parameters argv[1] .. argv[argc - 1].
void SetPlayerCommandLine(int argc, char** argv);

// PlayerParamCount: how many parameters were given.
int64_t PlayerParamCount();

// PlayerParam: parameter `position` (from 0); "" when it was not given.
std::string PlayerParam(int position);

// HasSongUnderTest: parameter 0 is neither empty nor "-1".
bool HasSongUnderTest();

// ParseSongId: a song id as the collection editor passes it: decimal digits
// only, within the 64-bit range. Anything else gives nullopt.
std::optional<int64_t> ParseSongId(std::string_view text);

// TestCondition: the BPM range of a test mix.
struct TestCondition {
  double low = 0;
  double high = 0;
};

// ParseTestCondition: parameter 2 with every "_" turned into a blank, accepted
// only in the one shape the collection editor composes, "bpm>N AND bpm<M"
// with optional blanks around it (N and M decimal numbers, optional "-" and
// fraction). Anything else gives nullopt, so no outside text reaches SQL.
std::optional<TestCondition> ParseTestCondition(std::string_view parameter);

// kTestListQuery: the statement of the test list; ?1 is the song under test,
// ?2 and ?3 the bounds of the condition.
inline constexpr std::string_view kTestListQuery =
    "SELECT id FROM music WHERE id<>?1 AND (bpm>?2 AND bpm<?3) ORDER BY BPM";

// BuildTestList: the id list of a test mix: every other song inside the
// condition in ascending BPM order, each followed by the song under test
// ("o1,T,o2,T"), from the song database. Empty when no other song matches or
// when parameter 0 or 2 is not in its accepted shape.
std::string BuildTestList();
