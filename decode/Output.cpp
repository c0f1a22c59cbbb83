#include "Output.h"

#include "FrameLayout.h"
#include "RecordingName.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quenlar::cw::cli {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void appendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The code point of a well-formed UTF-8 sequence at `i` and its length, or
// length 0 where the bytes are none (a file name may be any bytes).
std::pair<unsigned, int> utf8At(const std::string &s, std::size_t i)
{
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned b = byte(i);
    int length = 0;
    unsigned code = 0;
    unsigned lowest = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
        lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        lowest = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + std::size_t(length) > s.size())
        return {0, 0};
    for (int k = 1; k < length; ++k) {
        const unsigned c = byte(i + std::size_t(k));
        if ((c & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (c & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

std::string jsonChar(char c)
{
    return c == '?' ? std::string("null") : jsonString(std::string(1, c));
}

std::string jsonCharValue(char c)
{
    return jsonString(std::string(1, c));
}

void writeGroup(std::string &out, const FrameGroup &group, int index, bool combined)
{
    out += "{\"channel\": " + jsonString(std::string(ChannelLetters[std::size_t(index)])) + ", \"present\": ";
    if (!group.present) {
        out += "false}";
        return;
    }
    out += "true, \"time\": " + jsonNumber(group.time, 3) + ", \"text\": " + jsonString(group.text())
        + ", \"characters\": [";
    for (std::size_t k = 0; k < group.characters.size(); ++k) {
        const FrameCharacter &c = group.characters[k];
        if (k)
            out += ", ";
        out += "{\"value\": " + jsonCharValue(c.value) + ", \"confidence\": " + jsonNumber(c.confidence, 3)
            + ", \"runnerUp\": " + jsonChar(c.runnerUp);
        if (combined)
            out += std::string(", \"source\": ") + (c.fromPass ? "\"pass\"" : "\"frame\"");
        out += "}";
    }
    out += "]}";
}

void writeFrame(std::string &out, const Frame &frame, std::optional<long long> clock, bool combined)
{
    out += "        {\"start\": " + jsonNumber(frame.startTime, 3) + ", \"end\": " + jsonNumber(frame.endTime, 3)
        + ", \"spacecraft\": " + std::to_string(frame.spacecraft)
        + ", \"partial\": " + (frame.partial ? "true" : "false");
    if (clock)
        out += ", \"utc\": " + jsonString(isoUtcText(*clock));
    if (combined)
        out += std::string(", \"pass\": ") + (frame.readWithPass() ? "true" : "false");
    out += ",\n";
    out += "         \"text\": " + jsonString(frameLine(frame)) + ",\n";
    out += "         \"toneHz\": " + jsonNumber(frame.toneHz, 1) + ", \"wpm\": " + jsonNumber(frame.wpm, 1)
        + ", \"snrDb\": " + jsonNumber(frame.snrDb, 1) + ", \"confidence\": " + jsonNumber(frame.confidence(), 3)
        + ",\n";
    out += "         \"groups\": [\n";
    for (std::size_t g = 0; g < frame.groups.size(); ++g) {
        out += "           ";
        writeGroup(out, frame.groups[g], int(g), combined);
        out += g + 1 < frame.groups.size() ? ",\n" : "\n";
    }
    out += "         ]}";
}

} // namespace

std::vector<TextSpan> freeText(const std::vector<TextCharacter> &characters, const std::vector<Frame> &frames)
{
    const auto inFrame = [&frames](double t) {
        return std::any_of(frames.begin(), frames.end(),
            [t](const Frame &f) { return t >= f.startTime - FrameSlack && t <= f.endTime + FrameSlack; });
    };
    const auto frameBetween = [&frames](double a, double b) {
        return std::any_of(frames.begin(), frames.end(),
            [a, b](const Frame &f) { return f.startTime - FrameSlack > a && f.startTime - FrameSlack < b; });
    };

    std::vector<TextSpan> spans;
    bool open = false;
    double last = 0;
    const auto close = [&spans, &open] {
        if (open) {
            while (!spans.back().text.empty() && spans.back().text.back() == ' ')
                spans.back().text.pop_back();
            if (spans.back().text.empty())
                spans.pop_back();
        }
        open = false;
    };
    for (const TextCharacter &c : characters) {
        if (inFrame(c.time)) {
            close();
            continue;
        }
        if (open && (c.time - last > SpanPause || frameBetween(last, c.time)))
            close();
        last = c.time;
        const char value = c.value == '\n' || c.value == '\t' ? ' ' : lower(c.value);
        if (value == ' ') {
            if (open && spans.back().text.back() != ' ')
                spans.back().text += ' ';
            continue;
        }
        if (!open) {
            spans.push_back(TextSpan{c.time, c.time, std::string(), 1});
            open = true;
        }
        TextSpan &span = spans.back();
        span.text += value;
        span.end = c.time;
        span.confidence = std::min(span.confidence, c.confidence);
    }
    close();
    return spans;
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += char(c);
                }
            }
            ++i;
            continue;
        }
        const auto [code, length] = utf8At(text, i);
        if (length == 0) {
            appendUtf8(out, 0xFFFD); // a byte that is no UTF-8
            ++i;
        } else {
            out.append(text, i, std::size_t(length));
            i += std::size_t(length);
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "null";
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "null";
    std::string number(text, end);
    // Trailing zeros say nothing: 1.500 -> 1.5, 2.000 -> 2.
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    if (number == "-0")
        number = "0";
    return number;
}

std::string jsonRunStart(const std::string &version)
{
    return "{\"program\": \"quenlar-decode\", \"version\": " + jsonString(version) + ",\n \"files\": [";
}

std::string jsonFile(const FileResult &result, bool first)
{
    std::string out = first ? "\n" : ",\n";
    out += "  {\"file\": " + jsonString(result.path) + ",\n";
    if (!result.error.empty()) {
        out += "   \"error\": " + jsonString(result.error) + "}";
        return out;
    }
    if (result.recordingStart)
        out += "   \"recordingStart\": " + jsonString(isoUtcText(*result.recordingStart)) + ",\n";
    out += "   \"sampleRate\": " + jsonNumber(result.info.sampleRate, 0) + ", \"channels\": "
        + std::to_string(result.info.channels) + ", \"seconds\": " + jsonNumber(result.info.seconds, 3) + ",\n";
    out += "   \"frames\": [";
    for (std::size_t i = 0; i < result.frames.size(); ++i) {
        out += i ? ",\n" : "\n";
        std::optional<long long> clock;
        if (i < result.frameClocks.size())
            clock = result.frameClocks[i];
        else if (result.recordingStart)
            clock = frameClock(result.frames[i], *result.recordingStart);
        writeFrame(out, result.frames[i], clock, result.combined);
    }
    out += result.frames.empty() ? "],\n" : "\n   ],\n";
    out += "   \"freeText\": [";
    const std::vector<TextSpan> spans = freeText(result.text, result.frames);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += "     {\"start\": " + jsonNumber(spans[i].start, 3) + ", \"end\": " + jsonNumber(spans[i].end, 3)
            + ", \"text\": " + jsonString(spans[i].text) + ", \"confidence\": " + jsonNumber(spans[i].confidence, 3)
            + "}";
    }
    out += spans.empty() ? "]}" : "\n   ]}";
    return out;
}

std::string jsonRunEnd()
{
    return "\n ]}\n";
}

} // namespace quenlar::cw::cli
