#pragma once

#include <QString>

// Four "."-separated parts, each a decimal integer other than -1. Ranges are
// not checked: "999.1.1.1" passes, "1.2.3" and "a.b.c.d" do not.
bool IsIpStr(const QString &text);

// First IPv4 address of the host name as "a.b.c.d"; empty when the name cannot
// be resolved, is empty, or is 256 bytes or longer. Blocks while resolving.
QString HostToIp(const QString &host);
