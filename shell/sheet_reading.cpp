#include "shell/sheet_reading.h"

#include "shell/sheet_window.h"

namespace porchlit {

struct SheetReading::Impl {};

SheetReading::SheetReading() = default;
SheetReading::~SheetReading() = default;

std::unique_ptr<SheetReading> SheetReading::Open(const std::string&, const FlyerRecord&, QString& message) {
    message = QStringLiteral("Cannot open file!");
    return nullptr;
}

QStringList SheetReading::Notes() const {
    return {};
}

bool SheetReading::Next(SheetEntry&) {
    return false;
}

QString SheetReading::EndMessage() const {
    return {};
}

} // namespace porchlit
