#pragma once

#include "flyer/flyer_record.h"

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

} // namespace porchlit::test
