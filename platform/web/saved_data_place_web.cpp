// Where the browser build keeps the saved game, for the privacy statement.
#include "platform/desktop/desktop_platform.h"

namespace desktop {

std::string saved_data_place() {
    return "in this browser's storage for this site";
}

}  // namespace desktop
