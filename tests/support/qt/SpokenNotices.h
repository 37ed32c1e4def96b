#pragma once

#include <QAccessible>
#include <QAccessibleEvent>
#include <QString>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controls/AccessibleEvents.h"

// What a screen reader speaks of the console's notices while this lives: the name of each
// notification that shows, in order. The listener that was set before is set again at the end.
class SpokenNotices {
public:
    SpokenNotices()
        : previous_(accessible_events::SetListener([this](QAccessibleEvent& event) {
              QAccessibleInterface* face = event.accessibleInterface();
              if (event.type() == QAccessible::ObjectShow && face != nullptr && face->isValid() &&
                  face->role() == QAccessible::Notification) {
                  said.push_back(face->text(QAccessible::Name));
              }
          })) {}
    ~SpokenNotices() { accessible_events::SetListener(std::move(previous_)); }
    SpokenNotices(const SpokenNotices&) = delete;
    SpokenNotices& operator=(const SpokenNotices&) = delete;

    std::vector<QString> said;

    // How many times notice was said, word for word.
    int Count(const QString& notice) const {
        return static_cast<int>(std::count(said.begin(), said.end(), notice));
    }
    // Whether notice was said, word for word.
    bool Said(const QString& notice) const { return Count(notice) > 0; }
    // The notices, one to a line, for a failure's message.
    static std::string List(const std::vector<QString>& notices) {
        std::string list;
        for (const QString& notice : notices) {
            list += "\n  " + notice.toStdString();
        }
        return list.empty() ? " nothing" : list;
    }
    std::string List() const { return List(said); }

private:
    accessible_events::Listener previous_;
};
