#include "resources/Resources.h"

#include <map>

#include "platform/StringTable.h"

namespace Resources {

QImage Image(int id) {
    static std::map<int, QImage> loaded;
    auto it = loaded.find(id);
    if (it == loaded.end()) {
        it = loaded.emplace(id, QImage(QString(":/png/%1.png").arg(id))).first;
    }
    return it->second;
}

QString String(uint32_t id) {
    return QString::fromStdString(strings::Load(id));
}

}  // namespace Resources
