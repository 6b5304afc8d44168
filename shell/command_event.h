#pragma once

#include <QEvent>

namespace porchlit {

// A command posted to a window, as a menu item would send it.
class CommandEvent : public QEvent {
public:
    explicit CommandEvent(int id) : QEvent(EventType()), Id(id) {}
    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const int Id;
};

} // namespace porchlit
