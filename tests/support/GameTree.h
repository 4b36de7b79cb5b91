// The generated asset tree for tests that run the real game: made once per process, copied into each
// test's program folder, then the game started headless and its loader run to the end.
#pragma once

#include <functional>
#include <string>

class GameApp;

namespace testing_support
{

class Scenario;

// The folder the tool wrote this process's tree into.
const std::string& GeneratedTreePath();
// Copies the tree into the scenario's folder.
void CopyGeneratedTree(const Scenario& scenario);
// Starts a GameApp over the program folder as it stands and passes the main loop until loading has ended,
// the first update has seen it and the loader's update rate is applied; eachPass sees the application before
// every pass. Null (with a test failure) when that does not happen.
GameApp* StartGameInFolder(Scenario& scenario, const std::function<void(GameApp&)>& eachPass = {});
// Copies the tree, chooses the display mode, starts a GameApp and passes the main loop until loading has
// ended and the first update has seen it. Null (with a test failure) when that does not happen. The
// settings file holds the display mode followed by moreSettings.
GameApp* StartLoadedGame(Scenario& scenario, bool safeMode, const std::string& moreSettings = "");

} // namespace testing_support
