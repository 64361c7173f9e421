#include "platform/engine/io/durable_storage.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine {

void persist_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void set_persist_report(PersistReport /*report*/) {}  // nothing comes later on a desktop
void retry_persist() {}

}  // namespace engine
