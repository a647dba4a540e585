#pragma once
// Which addresses the server may listen on, and the base address it writes into documents.
#include <string>
#include <string_view>

namespace promo {

/// True for "localhost", any 127.0.0.0/8 address and ::1 (written with or without brackets).
bool isLoopbackHost(std::string_view host);

/// True for the any-address forms 0.0.0.0 and ::, which are no address a client can use.
bool isWildcardHost(std::string_view host);

/// "scheme://host:port"; an IPv6 host is put in brackets.
std::string baseAddress(std::string_view scheme, std::string_view host, int port);

/// `host` without the brackets of an IPv6 literal ("[::1]" -> "::1").
std::string bareHost(std::string_view host);

}  // namespace promo
