#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>

#include <functional>
#include <string>

#include "shell/printer_check.h"

namespace porchlit::test {

// The entry a printer object itself would make: nothing has changed.
inline std::string SameEntry(const QPrinter& printer) {
    PrinterSetupNames names = SetupNames(printer);
    return names.Device + ',' + names.Driver + ',' + names.Output;
}

// Runs the event loop until the condition holds or a few seconds passed.
inline bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

} // namespace porchlit::test
