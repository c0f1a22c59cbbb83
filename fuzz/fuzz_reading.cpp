// Convert reading on any text: a number that converts prints back to the
// same number, blanks in front change nothing, and a failure carries exactly
// the message with the text in it.
#include "Catalogue.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <cstdint>

using namespace telemetry;

namespace {

void check(const QString &text)
{
    const std::optional<qint32> number = tryConvertReading(text);
    try {
        const qint32 converted = convertReading(text);
        FUZZ_CHECK(number && *number == converted, "convertReading and tryConvertReading disagree");
        const QString printed = QString::number(converted);
        FUZZ_CHECK(tryConvertReading(printed) == converted, "printed number does not read back: " + printed);
        FUZZ_CHECK(tryConvertReading(QStringLiteral("$") + QString::number(quint32(converted), 16)) == converted,
            "hex pattern does not read back");
    } catch (const ConversionError &error) {
        FUZZ_CHECK(!number, "tryConvertReading accepted what convertReading refused");
        FUZZ_CHECK(error.message() == QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"),
            "wrong message: " + error.message());
    }
    FUZZ_CHECK(tryConvertReading(QStringLiteral(" ") + text) == number, "a leading blank changed the result");
    FUZZ_CHECK(!tryConvertReading(text + QStringLiteral(" ")), "a trailing blank was accepted");

    // Plain decimal texts agree with a 64-bit reading of the same digits.
    QString bare = text;
    while (bare.startsWith(u' '))
        bare.remove(0, 1);
    bool isDecimal = !bare.isEmpty();
    for (qsizetype i = 0; i < bare.size(); ++i)
        isDecimal = isDecimal
            && ((bare[i].isDigit() && bare[i].unicode() < 128)
                || (i == 0 && (bare[i] == u'+' || bare[i] == u'-') && bare.size() > 1));
    if (isDecimal && bare.size() <= 18) {
        const qint64 wide = bare.toLongLong();
        const bool fits = wide >= INT32_MIN && wide <= INT32_MAX;
        FUZZ_CHECK(fits ? number == qint32(wide) : !number, "decimal text read wrongly");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The panel's fields hold any text: try the bytes as UTF-8 and as Latin-1.
    check(QString::fromUtf8(bytes));
    check(QString::fromLatin1(bytes));
    return 0;
}
