#!/usr/bin/env bash
# A small LAN in network namespaces for the network tools: one bridge (in a namespace of its
# own) and hosts on it, each playing one part. Everything is named LAB-*, so several labs
# never collide; nothing multicasts on the machine's real interfaces and no name look-up
# leaves the lab (each host's resolver is a closed port on its own loopback). Root only.
#
#   tools_lab.sh up LAB SUBNET HOST...   SUBNET is the first three octets ("10.215.0")
#   tools_lab.sh exec LAB-hN CMD...      run CMD on a host, with its D-Bus bus if it has one
#   tools_lab.sh down LAB                remove everything `up` made
#
# HOST is OCTET:ROLE[:ARG]:
#   OCTET:scan            the host that scans (with mDNS)
#   OCTET:listen:80,22    accepts connections on those ports
#   OCTET:refuse          no listener: every port refuses
#   OCTET:silent          drops every TCP packet: only the neighbour table sees it
#   OCTET:serve:NAME      runs `norvalin serve --name NAME` (with mDNS); needs NORVALIN_BINARY
#   OCTET:mdns:NAME       announces NAME as an _ipp._tcp service over mDNS, refuses TCP
# A host's reverse DNS name is h{OCTET}.lab (from its hosts file).
set -euo pipefail

[ "$(id -u)" -eq 0 ] || { echo "tools_lab: needs root (network namespaces)" >&2; exit 2; }
state=/run/norvalin-tools-lab

host_dir() { echo "$state/$1"; }

start_mdns() { # ns
  local ns=$1 dir
  dir=$(host_dir "$ns")
  cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/>
    <allow send_type="method_call"/><allow send_type="signal"/>
    <allow send_type="method_return"/><allow send_type="error"/>
    <allow receive_type="method_call"/><allow receive_type="signal"/>
    <allow receive_type="method_return"/><allow receive_type="error"/>
  </policy>
</busconfig>
CONF
  cat > "$dir/avahi.conf" <<CONF
[server]
host-name=$ns
use-ipv4=yes
use-ipv6=no
allow-interfaces=lan0
enable-dbus=yes
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  ip netns exec "$ns" dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid > "$dir/bus.pid"
  for _ in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
  mkdir -p /run/avahi-daemon
  ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" \
    unshare -m sh -c "mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon --no-chroot --no-drop-root --no-rlimits -f '$dir/avahi.conf'" \
    > "$dir/avahi.log" 2>&1 &
  for _ in $(seq 100); do
    if ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" \
         dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
         string:org.freedesktop.Avahi 2>/dev/null | grep -q 'boolean true'; then
      return 0
    fi
    sleep 0.1
  done
  echo "tools_lab: avahi-daemon did not come up on $ns:" >&2
  cat "$dir/avahi.log" >&2
  return 1
}

in_host() { # ns cmd...
  local ns=$1; shift
  local dir; dir=$(host_dir "$ns")
  if [ -S "$dir/bus" ]; then
    ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" "$@"
  else
    ip netns exec "$ns" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/norvalin-lab-bus" "$@"
  fi
}

listen_ports() { # ns ports
  local ns=$1 ports=$2
  ip netns exec "$ns" python3 -c '
import selectors, socket, sys
sel = selectors.DefaultSelector()
for p in sys.argv[1].split(","):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", int(p))); s.listen(128); s.setblocking(False)
    sel.register(s, selectors.EVENT_READ)
while True:
    for key, _ in sel.select():
        try:
            c, _ = key.fileobj.accept(); c.close()
        except OSError:
            pass
' "$ports" > /dev/null 2>&1 &
}

drop_tcp() { # ns
  local ns=$1
  if command -v nft > /dev/null && ip netns exec "$ns" nft -f - <<'NFT' 2>/dev/null; then
table inet lab {
  chain input { type filter hook input priority 0; policy accept; meta l4proto tcp drop; }
}
NFT
    return 0
  fi
  # Without nftables: drop TCP at the interface's ingress.
  ip netns exec "$ns" tc qdisc add dev lan0 ingress
  ip netns exec "$ns" tc filter add dev lan0 parent ffff: protocol ip u32 match ip protocol 6 0xff action drop
}

wait_port() { # ns port
  for _ in $(seq 100); do
    ip netns exec "$1" python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()' "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "tools_lab: nothing listens on port $2 in $1" >&2
  return 1
}

down() {
  local lab=$1 ns
  for ns in $(ip netns list | awk '{print $1}' | grep -E "^${lab}-" || true); do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
  done
  sleep 0.3
  for ns in $(ip netns list | awk '{print $1}' | grep -E "^${lab}-" || true); do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "/etc/netns/$ns"
  done
  rm -rf "${state:?}/$lab"-*
}

case "${1:-}" in
  up)
    lab=${2:?lab name}; subnet=${3:?subnet such as 10.215.0}; shift 3
    case "$lab" in nvtools*) ;; *) echo "tools_lab: lab names start with nvtools" >&2; exit 2 ;; esac
    trap 'down "$lab"' ERR
    down "$lab"
    mkdir -p "$state"
    bridge="$lab-br"
    ip netns add "$bridge"
    ip netns exec "$bridge" ip link add br0 type bridge
    ip netns exec "$bridge" ip link set br0 up
    hosts_file=""
    for entry in "$@"; do hosts_file+="$subnet.${entry%%:*} h${entry%%:*}.lab"$'\n'; done
    n=0
    for entry in "$@"; do
      IFS=: read -r octet role arg <<< "$entry"
      ns="$lab-h$octet"
      n=$((n + 1))
      mkdir -p "$(host_dir "$ns")" "/etc/netns/$ns"
      printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' > "/etc/netns/$ns/resolv.conf"
      printf '127.0.0.1 localhost\n%s' "$hosts_file" > "/etc/netns/$ns/hosts"
      ip netns add "$ns"
      peer="nvt$$-$n"
      ip link add "$peer" type veth peer name "nvtx$$-$n"
      ip link set "nvtx$$-$n" netns "$ns" name lan0
      ip link set "$peer" netns "$bridge"
      ip netns exec "$bridge" ip link set "$peer" master br0 up
      ip netns exec "$ns" ip link set lo up
      ip netns exec "$ns" ip addr add "$subnet.$octet/24" dev lan0
      ip netns exec "$ns" ip link set lan0 up
      case "$role" in
        scan) start_mdns "$ns" ;;
        listen) listen_ports "$ns" "$arg" ;;
        refuse) ;;
        silent) drop_tcp "$ns" ;;
        serve)
          start_mdns "$ns"
          home=$(host_dir "$ns")/home
          mkdir -p "$home"
          XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
            in_host "$ns" "${NORVALIN_BINARY:?}" serve --name "$arg" --json > "$(host_dir "$ns")/serve.log" 2>&1 &
          wait_port "$ns" 52520
          ;;
        mdns)
          start_mdns "$ns"
          in_host "$ns" avahi-publish -s "$arg" _ipp._tcp 631 > "$(host_dir "$ns")/publish.log" 2>&1 &
          ;;
        *) echo "tools_lab: unknown role $role" >&2; false ;;
      esac
    done
    trap - ERR
    ;;
  exec)
    ns=${2:?host}; shift 2
    in_host "$ns" "$@"
    ;;
  down)
    down "${2:?lab name}"
    ;;
  *)
    echo "usage: tools_lab.sh up LAB SUBNET HOST... | exec LAB-hN CMD... | down LAB" >&2
    exit 2
    ;;
esac
