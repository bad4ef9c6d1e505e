/*
 * Checks the size and shape of stored text in one cheap pass before the JSON parser builds
 * anything from it. The scan tracks strings so that brackets and commas inside them are not
 * counted, and parseStoredRecord parses just the text that passes.
 */
#include "config/StoredJson.h"

namespace davezor {

bool withinStoredRecordBounds(std::string_view bytes) {
    if (bytes.size() > maxStoredRecordBytes) return false;
    int depth = 0;
    std::size_t values = 0;
    bool inString = false;
    bool escaped = false;
    // Counts openings of containers and strings and the first character of every other
    // value (after '[', ':' or ','); malformed text is left for the parser to refuse.
    bool valueDue = true;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                // Object keys count too: {"a":1} makes three, for the object, the key and the
                // number.
                ++values;
                valueDue = false;
                break;
            case '[':
            case '{':
                if (++depth > maxStoredRecordDepth) return false;
                ++values;
                valueDue = true;
                break;
            case ']':
            case '}':
                --depth;
                valueDue = false;
                break;
            case ',':
            case ':':
                valueDue = true;
                break;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                break;
            default:
                // Counts a number or literal at its first character: [12,true] makes three with
                // the array.
                if (valueDue) ++values;
                valueDue = false;
                break;
        }
        if (values > maxStoredRecordValues) return false;
    }
    return true;
}

nlohmann::json parseStoredRecord(std::string_view bytes) {
    if (!withinStoredRecordBounds(bytes)) return nlohmann::json(nlohmann::json::value_t::discarded);
    // With exceptions off, a syntax error also comes back as a discarded value, so callers have
    // one failure to test for.
    return nlohmann::json::parse(bytes, nullptr, false);
}

}  // namespace davezor
