#!/usr/bin/env bash
# Installs the qvsock components (the library, and what programs build with) into a scratch prefix
# and builds a small program against them through pkg-config only.
set -euo pipefail
build=$1
compiler=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" --component qvsock >/dev/null
cmake --install "$build" --prefix "$scratch/prefix" --component qvsock-dev >/dev/null
pc=$(find "$scratch/prefix" -name qvsock.pc)
[[ -n "$pc" ]] || { echo "qvsock.pc not installed"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
cat >"$scratch/use.cpp" <<'CPP'
#include "socket/BsdSocket.h"
#include <cstdio>
int main() {
    sockaddr_in address{};
    if (!BsdSocket::GetHostByName("127.0.0.1", &address)) return 1;
    SockAddr text(address);
    std::printf("%s\n", text.DottedDecimal());
    BsdSocket socket(false);
    return socket.CreateUDPSocket(nullptr) ? 0 : 2;
}
CPP
"$compiler" -std=c++20 "$scratch/use.cpp" -o "$scratch/use" $(pkg-config --cflags --libs qvsock) \
    -Wl,-rpath,"$(pkg-config --variable=libdir qvsock)"
out=$("$scratch/use")
[[ "$out" == "127.0.0.1" ]] || { echo "unexpected output: $out"; exit 1; }
echo "installed qvsock works: $(pkg-config --modversion qvsock)"
