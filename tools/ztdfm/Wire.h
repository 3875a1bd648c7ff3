#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The automation wire format, as the client of schemagen's platform layer
// speaks it: one line per message, values separated by blanks, texts quoted
// with \\ \" \r \n \t \xHH escapes.
namespace ztdfm {

using Value = std::variant<bool, std::int32_t, std::string>;

std::string Format(const Value& value);
std::optional<std::vector<Value>> ParseValues(std::string_view text);

struct Request {
    std::string id;    // as sent, echoed in the reply
    std::string verb;  // "CALL" or "SET"
    std::string member;
    std::vector<Value> values;
};

// nullopt when the line is not a request; `id` then holds its first word.
std::optional<Request> ParseRequest(std::string_view line, std::string& id);

// Error numbers of the protocol.
inline constexpr int kUnknownMember = 1004;
inline constexpr int kServerFailure = 1005;
inline constexpr int kProtocolError = 1007;
inline constexpr int kBadArguments = 1008;

}  // namespace ztdfm
