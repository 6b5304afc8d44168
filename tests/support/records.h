#pragma once

#include <string>

#include "flyer/flyer_record.h"
#include "flyer/record_image.h"

namespace porchlit::test {

// Every text field of the record ends inside its field.
inline bool AllTextsEnd(const FlyerRecord& r) {
    for (const FieldInfo& f : RecordFields()) {
        const bool text = f.Kind == FieldKind::Text || f.Kind == FieldKind::FaceName;
        if (text && static_cast<const char*>(FieldStorage(r, f))[f.Width - 1] != '\0')
            return false;
    }
    return true;
}

// The record's 1424 bytes as a document holds them.
inline std::string ImageBytes(const FlyerRecord& r) {
    const RecordImage image = ToImage(r);
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

} // namespace porchlit::test
