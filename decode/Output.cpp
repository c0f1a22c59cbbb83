#include "Output.h"

#include "FrameLayout.h"
#include "RecordingName.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace quenlar::cw::cli {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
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

// Members in the order they are written.
using Json = nlohmann::ordered_json;

// `bytes` as valid UTF-8, each byte that is part of no well-formed sequence
// (a file name may be any bytes) replaced by U+FFFD. The library's own
// replacement makes one U+FFFD of a cut-off sequence; ours has always
// replaced each byte.
Json textOf(const std::string &bytes)
{
    std::string valid;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto length = static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : std::size_t(utf8At(bytes, i).second);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(bytes, i, length);
            i += length;
        }
    }
    return valid;
}

// A number rounded to `decimals` as printf rounds (712.25 to one decimal is
// 712.2, which rounding 7122.5 would not give). The library writes the
// rounded value back in its shortest digits, which are these; a whole one
// goes in as an integer, written without a point.
Json number(double value, int decimals)
{
    if (!std::isfinite(value))
        return nullptr;
    char digits[64];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return nullptr;
    double rounded = 0;
    std::from_chars(digits, end, rounded);
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 9e18)
        return std::int64_t(rounded); // and -0 is 0
    return rounded;
}

// A string, number, true, false or null as the library writes it, but DEL
// escaped as it always was.
std::string scalar(const Json &value)
{
    std::string out = value.dump();
    for (std::size_t at = out.find('\x7F'); at != std::string::npos; at = out.find('\x7F', at))
        out.replace(at, 1, "\\u007f");
    return out;
}

void writeOneLine(std::string &out, const Json &value);

// An object's members without its braces, on one line.
void writeMembers(std::string &out, const Json &object)
{
    bool first = true;
    for (const auto &member : object.items()) {
        out += first ? "" : ", ";
        out += scalar(member.key()) + ": ";
        writeOneLine(out, member.value());
        first = false;
    }
}

// A value on one line, a blank after each colon and comma: the library
// writes either no blanks or a member on each line, and the document's
// lines follow neither.
void writeOneLine(std::string &out, const Json &value)
{
    if (value.is_object()) {
        out += '{';
        writeMembers(out, value);
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            out += i ? ", " : "";
            writeOneLine(out, value[i]);
        }
        out += ']';
    } else {
        out += scalar(value);
    }
}

std::string oneLine(const Json &value)
{
    std::string out;
    writeOneLine(out, value);
    return out;
}

std::string members(const Json &object)
{
    std::string out;
    writeMembers(out, object);
    return out;
}

Json groupJson(const FrameGroup &group, int index, bool combined)
{
    Json json = {{"channel", textOf(std::string(ChannelLetters[std::size_t(index)]))}, {"present", group.present}};
    if (!group.present)
        return json;
    json["time"] = number(group.time, 3);
    json["text"] = textOf(group.text());
    Json characters = Json::array();
    for (const FrameCharacter &c : group.characters) {
        Json character = {{"value", textOf(std::string(1, c.value))}, {"confidence", number(c.confidence, 3)},
            {"runnerUp", c.runnerUp == '?' ? Json() : textOf(std::string(1, c.runnerUp))}};
        if (combined)
            character["source"] = c.fromPass ? "pass" : "frame";
        characters.push_back(std::move(character));
    }
    json["characters"] = std::move(characters);
    return json;
}

void writeFrame(std::string &out, const Frame &frame, std::optional<long long> clock, bool combined)
{
    Json times = {{"start", number(frame.startTime, 3)}, {"end", number(frame.endTime, 3)},
        {"spacecraft", frame.spacecraft}, {"partial", frame.partial}};
    // The channel it was read from, counted from 1, only where the recording has several.
    if (frame.audioChannel >= 0)
        times["audioChannel"] = frame.audioChannel + 1;
    if (clock)
        times["utc"] = textOf(isoUtcText(*clock));
    if (combined)
        times["pass"] = frame.readWithPass();
    out += "        {" + members(times) + ",\n";
    out += "         " + members({{"text", textOf(frameLine(frame))}}) + ",\n";
    out += "         "
        + members({{"toneHz", number(frame.toneHz, 1)}, {"wpm", number(frame.wpm, 1)},
            {"snrDb", number(frame.snrDb, 1)}, {"confidence", number(frame.confidence(), 3)}})
        + ",\n";
    out += "         \"groups\": [\n";
    for (std::size_t g = 0; g < frame.groups.size(); ++g) {
        out += "           " + oneLine(groupJson(frame.groups[g], int(g), combined));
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
    return scalar(textOf(text));
}

std::string jsonNumber(double value, int decimals)
{
    return scalar(number(value, decimals));
}

std::string jsonRunStart(const std::string &version)
{
    return "{" + members({{"program", "quenlar-decode"}, {"version", textOf(version)}}) + ",\n \"files\": [";
}

std::string jsonFile(const FileResult &result, bool first)
{
    std::string out = first ? "\n" : ",\n";
    out += "  {" + members({{"file", textOf(result.path)}}) + ",\n";
    if (!result.error.empty()) {
        out += "   " + members({{"error", textOf(result.error)}}) + "}";
        return out;
    }
    if (result.recordingStart)
        out += "   " + members({{"recordingStart", textOf(isoUtcText(*result.recordingStart))}}) + ",\n";
    out += "   "
        + members({{"sampleRate", number(result.info.sampleRate, 0)}, {"channels", result.info.channels},
            {"seconds", number(result.info.seconds, 3)}})
        + ",\n";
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
        out += "     "
            + oneLine({{"start", number(spans[i].start, 3)}, {"end", number(spans[i].end, 3)},
                {"text", textOf(spans[i].text)}, {"confidence", number(spans[i].confidence, 3)}});
    }
    out += spans.empty() ? "]}" : "\n   ]}";
    return out;
}

std::string jsonRunEnd()
{
    return "\n ]}\n";
}

} // namespace quenlar::cw::cli
