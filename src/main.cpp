// The gunwheel executable.
#include "game/GameTypes.h"
#include "platform/app/App.h"

int main(int argc, char** argv) {
  gw::GameHooks hooks;
  hooks.registerTypes = gw::RegisterGameTypes;
  return gw::RunApp(argc, argv, hooks);
}
