#!/usr/bin/env bash
# Checks the exported symbols of libqvsock.so: the public classes are there, the library's own
# helpers are not.
set -euo pipefail
library=$1
symbols=$(nm -D --defined-only -C "$library")
status=0
for wanted in 'BsdSocket::Send(' 'BsdSocket::Receive(' 'BsdSocket::GetHostByName(' \
              'BsdSocket::GetLastError' 'BsdSocket::mObjCounter' 'SockAddr::DottedDecimal()' \
              'SockAddr::SockAddr(char const*, unsigned short)' 'IsIpPrivate_Rfc1918(' \
              'vtable for BsdSocket' 'typeinfo for BsdSocket' \
              'HttpBsdSocket::ReadHttpHeaderLine(' 'HttpBsdSocket::ReadHttpResponse(' \
              'BsdSocket::GetLocalHostEx(' 'BsdSocket::GetIfStatisticsEx(' \
              'BsdSocket::GetRoutingTable(' 'BsdSocket::GetLocalRoute(' \
              'BsdSocket::GetLocalRouteEx(' 'InterfaceInfo::StringToPhysAddr(' \
              'RouteInfo::RouteInfo(' 'RouteHelper::NotifyRouteChange(' \
              'RouteHelper::StopNotifyRtChange(' 'RouteHelper::GetOutInterface(' \
              'GetInterfacePeerAddress(' 'typeinfo for RouteHelper' 'typeinfo for HttpBsdSocket'; do
    if ! grep -qF -- "$wanted" <<<"$symbols"; then
        echo "missing export: $wanted"
        status=1
    fi
done
for unwanted in 'qvsock::' 'TranslateOption' 'AppendOrRename' 'KernelTables'; do
    if grep -qF -- "$unwanted" <<<"$symbols"; then
        echo "exported by mistake: $unwanted"
        status=1
    fi
done
exit $status
