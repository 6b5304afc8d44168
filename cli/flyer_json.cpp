/*
 * Turns a flyer record, a loan comparison and the section rectangles into Qt JSON values. The
 * record is walked through its field table, where the kind of each field decides how its raw
 * storage is read, and the comparison is walked group by group and column by column. Texts stored
 * in the record's encoding pass through FromAnsi on the way out. The functions keep no state
 * between calls and do not change their input.
 */
#include "cli/flyer_json.h"

#include <QJsonValue>
#include <QString>

#include <cstring>

#include "render/ansi_text.h"

namespace porchlit {
namespace {

// Copies the bytes instead of casting the pointer, so the storage need not be aligned for T. T
// must match the stored width, since exactly sizeof(T) bytes are read.
template <typename T> T FieldValue(const void* storage) {
    T v;
    std::memcpy(&v, storage, sizeof v);
    return v;
}

QJsonValue FieldToJson(const FlyerRecord& record, const FieldInfo& field) {
    const void* storage = FieldStorage(record, field);
    switch (field.Kind) {
    case FieldKind::Text:
    case FieldKind::FaceName:
        return FromAnsi(FieldText(record, field));
    case FieldKind::Flag:
    case FieldKind::Word:
        return FieldValue<std::uint16_t>(storage);
    case FieldKind::Int16:
        return FieldValue<std::int16_t>(storage);
    case FieldKind::Color:
        // An unsigned 32-bit value can exceed an int; through qint64, 0xFFFFFFFF stays 4294967295
        // and does not turn negative.
        return static_cast<qint64>(FieldValue<std::uint32_t>(storage));
    case FieldKind::Byte:
        return FieldValue<std::uint8_t>(storage);
    }
    return {};
}

// An absent amount becomes null, which keeps it apart from a real amount of zero.
QJsonValue Figure(const std::optional<double>& amount) {
    if (!amount)
        return QJsonValue::Null;
    std::string text = FormatMoney(*amount);
    return QJsonObject{{QStringLiteral("value"), *amount}, {QStringLiteral("text"), FromAnsi(text)}};
}

QString KindName(LoanKind kind) {
    switch (kind) {
    case LoanKind::Fixed:
        return QStringLiteral("Fixed");
    case LoanKind::ARM:
        return QStringLiteral("ARM");
    case LoanKind::FHA:
        return QStringLiteral("FHA");
    }
    return {};
}

} // namespace

QJsonObject RecordToJson(const FlyerRecord& record) {
    QJsonObject json;
    QJsonObject fonts[FontSlotCount];
    for (const FieldInfo& field : RecordFields()) {
        QString name = QString::fromLatin1(field.Name.data(), static_cast<qsizetype>(field.Name.size()));
        // A negative slot marks a field of the record itself. Any other slot is the index of the
        // font it belongs to, so a field with slot 3 lands in the fourth object whatever its place
        // in the table.
        if (field.Slot < 0)
            json.insert(name, FieldToJson(record, field));
        else
            fonts[field.Slot].insert(name, FieldToJson(record, field));
    }
    // The array is filled only after the loop because append stores the object as it is then;
    // fields inserted into fonts later would not show up in it.
    QJsonArray fontArray;
    for (const QJsonObject& font : fonts)
        fontArray.append(font);
    json.insert(QStringLiteral("Fonts"), fontArray);
    return json;
}

QJsonObject AnalysisToJson(const LoanAnalysis& analysis) {
    QJsonArray groups;
    for (const AnalysisGroup& group : analysis.Groups) {
        QJsonArray columns;
        for (const AnalysisColumn& column : group.Columns) {
            columns.append(QJsonObject{
                {QStringLiteral("level"), column.Level ? QJsonValue(*column.Level) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("SubHeading"), FromAnsi(column.SubHeading)},
                {QStringLiteral("CashToClose"), Figure(column.CashToClose)},
                {QStringLiteral("MonthlyTotal"), Figure(column.MonthlyTotal)},
                {QStringLiteral("MonthlyIncome"), Figure(column.MonthlyIncome)},
            });
        }
        groups.append(QJsonObject{
            {QStringLiteral("kind"), KindName(group.Kind)},
            {QStringLiteral("GroupHeading"), FromAnsi(group.GroupHeading)},
            {QStringLiteral("columns"), columns},
        });
    }
    return QJsonObject{
        {QStringLiteral("SalesPrice"), analysis.SalesPrice},
        {QStringLiteral("IncomeRowShown"), analysis.IncomeRowShown},
        {QStringLiteral("groups"), groups},
    };
}

QJsonArray SectionsToJson(const SectionRects& sections) {
    QJsonArray json;
    for (const PageRect& r : sections)
        json.append(QJsonArray{r.Left, r.Top, r.Right, r.Bottom});
    return json;
}

} // namespace porchlit
