#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace zem {

// What one token of a System Info pattern shows.
enum class SystemToken {
    Cpu,
    MemUsed,
    MemTotal,
    MemPercent,
    SwapUsed,
    SwapTotal,
    SwapPercent,
    DiskFree,
    DiskUsed,
    DiskPercent,
    NetDown,
    NetUp,
    BatteryPercent,
    BatteryState,
    Temp,
    Uptime,
    Load,
    Host,
    User,
    Kernel,
};

// What may follow a token's name after a colon.
enum class SystemArgument {
    None,      // nothing: {mem.total}
    CoreIndex, // optional decimal core number: {cpu}, {cpu:3}
    Path,      // optional absolute path, "/" without one: {disk.free:/home}
    Interface, // optional interface name; without one, every interface but loopback: {net.down:eth0}
    ZoneName,  // optional thermal zone type or folder name; without one, the first zone: {temp:acpitz}
    LoadSpan,  // optional 1, 5 or 15 minutes; without one, all three: {load:5}
};

// Where a token's value comes from: the tokens of one source are read together.
enum class SystemSource { Cpu, Memory, Disk, Net, Battery, Thermal, Uptime, Load, Host, User, Kernel };

struct SystemTokenInfo {
    SystemToken token;
    const char* name; // as written between the braces, before any colon
    SystemArgument argument;
    SystemSource source;
};

// Every token, in the order the documentation and the editor list them.
std::span<const SystemTokenInfo> systemTokens();
const SystemTokenInfo& systemTokenInfo(SystemToken token);

// One piece of a parsed pattern: text shown as it stands, or a token.
struct SystemPatternPart {
    std::optional<SystemToken> token; // nullopt: literal text
    QString text;                     // the literal text; for a token, the token as written, braces included
    QString argument;                 // a token's argument, with its default filled in ("/" for a disk)
};

// A System Info pattern: tokens in braces, "{{" and "}}" for literal braces, any other text as it
// stands. An unknown token (or a known name with an argument it cannot take) stays text, as written.
struct SystemPattern {
    std::vector<SystemPatternPart> parts;
    QStringList unknownTokens; // as written, braces included, in the order they stand

    bool hasTokens() const;
};

SystemPattern parseSystemPattern(const QString& pattern);

} // namespace zem
