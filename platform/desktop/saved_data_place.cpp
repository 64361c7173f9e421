// Where a desktop keeps the saved game, for the privacy statement. (The browser build has its
// own, platform/web/saved_data_place_web.cpp.)
#include "platform/desktop/desktop_platform.h"
#include "platform/desktop/pictures_folder.h"
#include "platform/engine/io/kv_store.h"

namespace desktop {

std::string saved_data_place() {
    return "in " + path_for_people(engine::user_data_directory()) + " on this computer";
}

}  // namespace desktop
