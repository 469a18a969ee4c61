// The asset database starts every test program on the game's own assets in the
// source tree, as the executable starts on those beside it; a test that needs other
// data sets its own root (TempAssets) and puts this one back.
#include "engine/data/AssetDatabase.h"

namespace {

[[maybe_unused]] const bool kGameAssets = [] {
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    return true;
}();

}  // namespace
