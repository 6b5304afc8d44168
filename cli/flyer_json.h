#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include "analysis/draw_flyer.h"
#include "analysis/loan_analysis.h"
#include "flyer/flyer_record.h"

namespace porchlit {

// Every field by its name; texts decoded from Windows-1252, flags and
// numbers as integers, "Fonts" as ten objects.
QJsonObject RecordToJson(const FlyerRecord& record);

// The comparison table; an absent figure is null, a present one
// {"value": number, "text": its money text}.
QJsonObject AnalysisToJson(const LoanAnalysis& analysis);

// Ten [left, top, right, bottom] in page units.
QJsonArray SectionsToJson(const SectionRects& sections);

} // namespace porchlit
