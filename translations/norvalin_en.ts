<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AboutScreen</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin measures the speed between your own devices, and your internet connection once you agree.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BUILT WITH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The licence file of %1 is not installed (looked for %2).</source>
        <extracomment>%1 is a library&apos;s name, %2 the files looked for.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin %1 • protocol v1</source>
        <extracomment>%1 is the version number; the protocol version stays &quot;v1&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlockedNotice</name>
    <message>
        <source>Local network access was blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operating system refused these connections, so nothing on the local network could be checked. A VPN or firewall in the way, a network that keeps its clients on separate segments, and a newer Android release that gates local-network access behind a permission this build does not request all look exactly like this. Nothing was measured, so this is not a result about your network.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BottleneckWording</name>
    <message>
        <source>Your Wi-Fi isn&apos;t the limit — your internet connection is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your wired network isn&apos;t the limit — your internet connection is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your local network isn&apos;t the limit — your internet connection is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your internet connection is faster than your Wi-Fi is carrying — the limit is inside your own network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your internet connection is faster than your wired network is carrying — the limit is inside your own network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your internet connection is faster than your local network is carrying — the limit is inside your own network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both sides are similar — neither your Wi-Fi nor your internet connection stands out as the limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both sides are similar — neither your wired network nor your internet connection stands out as the limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both sides are similar — neither your local network nor your internet connection stands out as the limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent LAN result on this network, so the limiting side is unknown — run a LAN test to find out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This shows where the limit is, not why. A plan ceiling, congestion between you and your provider, and a failing modem all look the same from here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This shows where the limit is, not why. Distance from the access point, interference, old cabling and a slow switch port all look the same from here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A LAN test measures device-to-device speed inside your own network, which is what makes the comparison possible. It needs a second device running Norvalin. Results recorded before this update do not say which network they were taken on, so they cannot be compared either.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compared with your best recent LAN test on this network (%1): %2 across the LAN against %3 from the internet.</source>
        <extracomment>%1 is how long ago the LAN test was (e.g. &quot;3h ago&quot;), %2 the LAN speed, %3 the internet speed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compared with your best recent LAN test on this network: %1 across the LAN against %2 from the internet.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>norvalin: unknown command &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliDiscover</name>
    <message>
        <source>norvalin discover: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Norvalin server found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliExport</name>
    <message>
        <source>norvalin export: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a stored test: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--out needs one directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown argument &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin export: no lan result with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin export: no internet result with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No results to export yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: %1 is not a directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: no directory to export to: HOME is not set or does not exist; name one with --out DIR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: cannot export the history: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliHistory</name>
    <message numerus="yes">
        <source>  %1: %n tests</source>
        <translation>
            <numerusform>  %1: %n test</numerusform>
            <numerusform>  %1: %n tests</numerusform>
        </translation>
    </message>
    <message>
        <source>latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6 on %7</source>
        <extracomment>%5 is the direction (&quot;sent&quot;: this device ran the test; &quot;received&quot;: the other one did); %7 names the network</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>best %1 / %2 Mbps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  %1: %2 / %3 Mbps, ping %4 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, jitter %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, +%1 ms under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, grade %1</source>
        <extracomment>The grade of the latency under load, a letter from A to F</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> on %1</source>
        <extracomment>After an internet result&apos;s figures: the network it was measured on</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin history: unknown argument &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin history: --samples is written as JSON; add --json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin history: not a stored test: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin history: no lan result with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin history: no internet result with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: cannot read the history: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No LAN results yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LAN peers:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No internet results yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet results:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliInfo</name>
    <message>
        <source>%1 (best)</source>
        <extracomment>After the address this device would announce, among the others it has</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <extracomment>No address, no network</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LAN addresses:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet test:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>agreed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not agreed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliInternet</name>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download        %1 Mbit/s</source>
        <extracomment>The labels of the result lines are padded to line up their figures</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload          %1 Mbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping            %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jitter          %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jitter          %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Under load      idle %1, download %2, upload %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloat           %1  grade %2</source>
        <extracomment>Bloat is how much the latency rose under load; the grade is a letter from A to F</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloat           %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Responsiveness  %1 round trips per minute under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answered from   %1</source>
        <extracomment>%1 is the code of the service&apos;s data centre that answered, e.g. FRA</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin internet: settings could not be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The service&apos;s certificate could not be verified, so nothing was measured. For a private service, name its certificate authority with --ca-file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin internet: cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin internet: the result could not be stored in the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin %1: the agreement could not be recorded: %2</source>
        <extracomment>%1 is the command (internet or monitor), %2 why</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliMonitor</name>
    <message>
        <source>download %1 Mbps, upload %2 Mbps, ping %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t complete — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: settings could not be read again (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a host or host:port: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the interval is a whole number of minutes from 1 to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--metrics takes [HOST:]PORT with an IPv4 HOST</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give --lan HOST[:PORT] or --internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give --interval MINUTES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--agree, --service and --ca-file belong to --internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: settings could not be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: the metrics cannot be served: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metrics at http://%1:%2/metrics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alert: %1. %2</source>
        <extracomment>%1 the alert&apos;s title, %2 its sentences</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: the agreement to the internet test was withdrawn, so monitoring stopped; nothing more was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin monitor: monitoring failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitoring %1 every %2; Ctrl-C stops.</source>
        <extracomment>%1 what is monitored, %2 the interval (&quot;5 minutes&quot;)</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ping</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Mbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>download</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>upload</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate over time (D download, U upload), top %1 Mbit/s</source>
        <extracomment>Heading of the chart drawn with letters: D marks download, U upload</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliPing</name>
    <message>
        <source>%1 sent, %2 answered, %3 lost (%4), %5 could not be sent</source>
        <extracomment>%4 is the share lost, e.g. &quot;2 %&quot;; the last form adds the probes that could not be sent</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sent, %2 answered, %3 lost (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>last %n probes: min %1, avg %2, max %3, jitter %4</source>
        <translation>
            <numerusform>last %n probe: min %1, avg %2, max %3, jitter %4</numerusform>
            <numerusform>last %n probes: min %1, avg %2, max %3, jitter %4</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin ping: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin ping: that is not a host, or its port is not between 1 and 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TCP connect to %1, once a second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>probe %1 to %2: %3 in %4</source>
        <extracomment>%3 is the probe&apos;s outcome (&quot;answered&quot;, &quot;no answer&quot; ...), %4 its round-trip time</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>probe %1 to %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliScan</name>
    <message numerus="yes">
        <source>[%1] %2 - looking up names, %n found</source>
        <extracomment>The live line of a scan: %1 a bar of # and ., %2 the network scanned (192.168.1.0/24)</extracomment>
        <translation>
            <numerusform>[%1] %2 - looking up names, %n found</numerusform>
            <numerusform>[%1] %2 - looking up names, %n found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>[%1] %2 - %3 of %4 probes, %n found</source>
        <translation>
            <numerusform>[%1] %2 - %3 of %4 probes, %n found</numerusform>
            <numerusform>[%1] %2 - %3 of %4 probes, %n found</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin scan: the system refused some connections; the list may be missing devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n devices on %1:</source>
        <translation>
            <numerusform>%n device on %1:</numerusform>
            <numerusform>%n devices on %1:</numerusform>
        </translation>
    </message>
    <message>
        <source>Unidentified device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>A device&apos;s name and where it came from (&quot;mDNS&quot;, &quot;reverse DNS&quot; ...)</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no open port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ports %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[this device]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[Norvalin server %1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin scan: settings could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin scan: Norvalin servers cannot be looked for over mDNS here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin scan: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the scan ended early</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin scan: this device has no address on a local network to scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin scan: the system refused every connection to the local network</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliServe</name>
    <message>
        <source>download %1 Mbps, upload %2 Mbps, ping %3 ms, jitter %4 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin serve: the name must be 1 to 64 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin serve: settings could not be read (%1); using the default name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result from %1: %2 (%3): %4</source>
        <extracomment>%1 the tester&apos;s address, %2 its name, %3 its kind (as it sends it), %4 the figures</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing now: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serving on %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliSettings</name>
    <message>
        <source>norvalin: not connected to a network that can be identified; give its NETWORK_ID (such as 192.168.1.0/24)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network %1: no name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: the network name must be 1 to %1 characters once blanks at both ends are removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin: the name must be 1 to %1 characters once blanks at both ends are removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device name: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also trusted: %1</source>
        <extracomment>The extra certificate authority file trusted beside the system&apos;s</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agreement: on record (withdraw it with: norvalin settings internet-test revoke)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agreement: not given (give it with: norvalin internet --agree)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Agreement withdrawn: the internet test will ask again before it sends anything.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CliTest</name>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loaded    idle %1, download %2, upload %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloat     %1  grade %2</source>
        <extracomment>Bloat is how much the latency rose under load; the grade is a letter from A to F</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bloat     %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Responsiveness  %1 round trips per minute under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin test: not a host or host:port: &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin test: settings could not be read (%1); using the default name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin test: cannot look for servers: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin test: no Norvalin server found on this network; give its address</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>norvalin test: %n servers found; choose one:</source>
        <translation>
            <numerusform>norvalin test: %n server found; choose one:</numerusform>
            <numerusform>norvalin test: %n servers found; choose one:</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin test: cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>norvalin test: the result could not be stored in the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download  %1 Mbit/s</source>
        <extracomment>The labels of the result lines are padded to line up their figures</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload    %1 Mbit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping      %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jitter    %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClientScreenState</name>
    <message>
        <source>Failed during: %1</source>
        <extracomment>%1 is the part of the test that failed: &quot;ping&quot;, &quot;download&quot; or &quot;upload&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something went wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ping</source>
        <extracomment>The part of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>download</source>
        <extracomment>The part of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>upload</source>
        <extracomment>The part of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both ends of this test were this device</source>
        <extracomment>The one-line verdict on a LAN result.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Great for heavy multi-device use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast file copies and 4K on several screens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Solid 4K streaming between these devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fine for HD streaming and browsing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May struggle with video — check signal or move closer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This measured the software path inside this device, not your network. Run Norvalin on a second device and test against that for a real LAN figure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>A figure on a result tile: %1 is the number, %2 its unit (Mbps, ms).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to %1 over ethernet</source>
        <extracomment>Under the result: %1 is the other device&apos;s name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to %1 over wifi</source>
        <extracomment>Under the result: %1 is the other device&apos;s name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to %1 over cellular</source>
        <extracomment>Under the result: %1 is the other device&apos;s name; its connection is a mobile one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to %1 over unknown</source>
        <extracomment>Under the result: %1 is the other device&apos;s name, which could not say how it is connected.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to %1 over %2</source>
        <extracomment>Under the result: %1 is the other device&apos;s name, %2 how it is connected, in the words it sent.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DevicesScreen</name>
    <message>
        <source>Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test</source>
        <extracomment>The button on a device card that starts a speed test against that device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test %1</source>
        <extracomment>%1 is the device&apos;s name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this device</source>
        <extracomment>Where a device card&apos;s name came from: this is the device running Norvalin.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin device name</source>
        <extracomment>Where a device card&apos;s name came from: the name the other device&apos;s Norvalin announces.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mDNS name</source>
        <extracomment>Where a device card&apos;s name came from: the name the device announces over mDNS.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reverse DNS</source>
        <extracomment>Where a device card&apos;s name came from: a reverse look-up of its address in DNS.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <extracomment>A device card&apos;s address line: %1 is the IP address, %2 where the name came from (&quot;mDNS name&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device, running Norvalin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answered on port %1</source>
        <extracomment>%1 is one port or a list of them (&quot;80, 443&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Announced Norvalin over mDNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answered a connection attempt; no checked port was open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware address %1</source>
        <extracomment>%1 is the device&apos;s MAC address.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveryScreen</name>
    <message>
        <source>Find a Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Norvalin server found yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Norvalin on a second device on the same Wi-Fi and tap Start Server. It shows up here within a few seconds — or scan its QR code below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only have this device? Go back and tap Start Server here, then open the address it shows in this device’s own web browser. The test runs between the browser and the app, on the same device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter IP manually</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another network</source>
        <extracomment>On a server&apos;s card: it is on another network than this device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>link-local</source>
        <extracomment>On a server&apos;s card: its address is a link-local one (169.254.x.x, fe80::).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a host or IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a valid port number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not reach a Norvalin server at %1:%2</source>
        <extracomment>%1 is the host or IP address typed, %2 the port.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Formatting</name>
    <message>
        <source>%1 ms</source>
        <extracomment>A latency; %1 is the number in the reader&apos;s own notation.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Mbps</source>
        <extracomment>A speed; %1 is the number in the reader&apos;s own notation.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FriendlyErrors</name>
    <message>
        <source>The other device stopped responding. It may have left the network, gone to sleep, or had Norvalin closed. Try again once it is back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing answered at that address. Check the other device is still on its Start Server screen, and that both devices are on the same Wi-Fi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That address is not reachable from this network. The two devices are probably on different networks — check they are on the same Wi-Fi, and that it is not a guest network (those usually block device-to-device traffic).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That name could not be looked up. Try the other device&apos;s IP address instead of its name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection dropped part-way through. This usually means Wi-Fi wobbled or the other device closed Norvalin. Run the test again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device blocked the connection. Check Norvalin is allowed to use the local network in your system settings, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secure connection could not be established. Try again, and check the date and time on this device are correct.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection failed. Check both devices are on the same Wi-Fi and that Norvalin is still running on the other one, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The other device is busy running a speed test with someone else. Wait until that test has finished, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving failed: %1.</source>
        <extracomment>%1 is the reason the storage gave, or &quot;no reason was given&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no reason was given</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryExport</name>
    <message>
        <source>Copied this test as JSON to the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved this test to %1</source>
        <extracomment>%1 is the path of the file written.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t export this test.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No results to export yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Copied %n results as CSV to the clipboard.</source>
        <translation>
            <numerusform>Copied %n result as CSV to the clipboard.</numerusform>
            <numerusform>Copied %n results as CSV to the clipboard.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saved %n results to %1</source>
        <extracomment>%1 is the path of the file written.</extracomment>
        <translation>
            <numerusform>Saved %n result to %1</numerusform>
            <numerusform>Saved %n results to %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Couldn&apos;t export history.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryPreview</name>
    <message>
        <source>Last test: %1/%2 Mbps with %3 • %4</source>
        <extracomment>The home page&apos;s line about the newest LAN test: download/upload, the other device, how long ago (&quot;5m ago&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last test: %1/%2 Mbps • %3</source>
        <extracomment>The home page&apos;s line about the newest internet test: download/upload, how long ago (&quot;2h ago&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryScreen</name>
    <message>
        <source>How the newest internet test went</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet · %1</source>
        <extracomment>The title of the opened newest internet test; %1 is its download / upload.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This test was kept without its course over time; its figures are in the list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export this test as JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export as CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tests yet. Run one from the home screen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grade %1</source>
        <extracomment>The grade of the latency under load, a letter from A to F.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DEVICES</source>
        <extracomment>The heading over the cards of the devices tested with, in capitals as drawn.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n tests • last %1</source>
        <extracomment>A history card&apos;s second line: how many tests were run with that device, then how long ago the newest was (&quot;2m ago&quot;).</extracomment>
        <translation>
            <numerusform>%n test • last %1</numerusform>
            <numerusform>%n tests • last %1</numerusform>
        </translation>
    </message>
    <message>
        <source>app</source>
        <extracomment>The kind of peer of a history card: the other device ran Norvalin.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>browser</source>
        <extracomment>The kind of peer of a history card: the other device tested from a web browser.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sent</source>
        <extracomment>A history entry&apos;s direction: this device ran the test against the other one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>received</source>
        <extracomment>A history entry&apos;s direction: the other device ran the test against this one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>same device</source>
        <extracomment>A chip on a history card: the test ran between two programs on this one device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Test Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The real speed between two devices on your own network — no internet involved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DEVICE TO DEVICE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make this device the one another device tests against.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MORE TOOLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your connection to the wider internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What&apos;s on this network right now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch for drops, not just slowness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled re-tests that spot regressions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Past results on this device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device name and app info</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetChart</name>
    <message>
        <source>No internet results yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n internet results, %1</source>
        <extracomment>The start of what a screen reader says about the internet chart; %1 is the day of all results (&quot;4 March&quot;).</extracomment>
        <translation>
            <numerusform>%n internet result, %1</numerusform>
            <numerusform>%n internet results, %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n internet results from %1 to %2</source>
        <extracomment>%1 and %2 are the days of the oldest and the newest result (&quot;4 March&quot;).</extracomment>
        <translation>
            <numerusform>%n internet result from %1 to %2</numerusform>
            <numerusform>%n internet results from %1 to %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1k</source>
        <extracomment>An axis figure in thousands: &quot;1.5k&quot; for 1500 Mbps.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetCopy</name>
    <message>
        <source>Ping %1 · jitter %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No speed is reported for a failed run. A test that could not complete has no honest number to show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing against Cloudflare&apos;s public speed-test service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency under load was not measured on this run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency rose by %1 while downloading.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency rose by %1 while uploading.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency rose by %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No added latency while downloading — your connection stayed as responsive under load as it was when idle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No added latency while uploading — your connection stayed as responsive under load as it was when idle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No added latency — your connection stayed as responsive under load as it was when idle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls, video and games stay responsive even while the link is busy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls feel slightly late to react during big transfers, but do not break up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calls, remote desktop and games start to feel laggy during big transfers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expect people to talk over each other on calls while the link is busy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Real-time use is effectively broken while the link is busy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle %1</source>
        <extracomment>The median latency while the connection is idle, e.g. &quot;Idle 12 ms&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download %1</source>
        <extracomment>The median latency while downloading, e.g. &quot;Download 54 ms&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload %1</source>
        <extracomment>The median latency while uploading, e.g. &quot;Upload 20 ms&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Responsiveness: %1 round trips per minute under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public IP %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloudflare edge %1</source>
        <extracomment>%1 is the code of the Cloudflare location (data centre) that answered, e.g. &quot;FRA&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The edge code identifies the Cloudflare location that served this test, not a city. Norvalin is not told your ISP.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public IP unavailable for this run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wifi</source>
        <extracomment>A kind of connection, as shown after &quot;Connection type:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ethernet</source>
        <extracomment>A kind of connection, as shown after &quot;Connection type:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cellular</source>
        <extracomment>A kind of connection (mobile data), as shown after &quot;Connection type:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <extracomment>The kind of connection could not be found out; shown after &quot;Connection type:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run time: %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edge min RTT (download): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edge min RTT (upload): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edge-reported lost packets (download): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edge-reported retransmits (upload): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload accounting (ours ÷ Cloudflare&apos;s): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network match key: %1</source>
        <extracomment>%1 is the local address range the network is recognised by, e.g. &quot;192.168.1.0/24&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edge figures are Cloudflare&apos;s own view of the connection, not our measurement. The accounting ratio compares the bytes we counted against the bytes Cloudflare says it received.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This LAN figure was measured over Wi-Fi. If the other device was on Wi-Fi too, every frame crossed the air twice through the access point, so the real capacity of each link is around double the LAN number — read it as a floor. Put one end on Ethernet to measure a single wireless link on its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Networks are matched by your device&apos;s local IP range, not identified — two different networks using the same range can look alike.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetDisclosureDialog</name>
    <message>
        <source>Not now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I understand</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetNotice</name>
    <message>
        <source>This test leaves your network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin&apos;s speed tests run between your own devices and stay on your local network. This one cannot: to measure your internet connection it has to send and receive data across it, using Cloudflare&apos;s public speed-test service at %1.</source>
        <extracomment>%1 is the host name of the speed-test service, e.g. &quot;speed.cloudflare.com&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloudflare will see your public IP address and the traffic of this test, the same as it would for any website you open. Norvalin has no servers of its own — your results are stored only on this device and are never uploaded to us or to anyone else.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You only need to agree once. Every other Norvalin tool keeps working without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This test was not run, and no data was sent. The internet test contacts Cloudflare, so Norvalin needs your agreement first — open Internet Speed from the home screen to read the notice and decide.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetResultScreen</name>
    <message>
        <source>Internet Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About this test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet test finished. Download %1, upload %2, ping %3, jitter %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where is the bottleneck?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run a LAN test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grade %1</source>
        <extracomment>%1 is the letter grade of latency under load, A to F.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurement details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <extracomment>Button: leave the result page.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetService</name>
    <message>
        <source>The internet test service &quot;%1&quot; is not an https:// address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The internet test service &quot;%1&quot; names no host.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The internet test service &quot;%1&quot; must be only https://, a host and an optional port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate file &quot;%1&quot; cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InternetTestScreen</name>
    <message>
        <source>Internet Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About this test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test failed. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I understand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress %1 percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LatencyWording</name>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>idle %1</source>
        <extracomment>The latency while nothing else ran; %1 is a time in ms.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>downloading %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uploading %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grade %1: latency did not change under load</source>
        <extracomment>%1 is a letter grade from A to F.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grade %1: latency rose by %2 under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grade %1: latency fell by %2 under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 round trips per minute under load</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkChip</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A link chip read aloud: %1 says whose link it is (&quot;This device&quot;), %2 how it is connected.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. %2</source>
        <extracomment>A link chip read aloud with the note its device gave: %1 is the chip&apos;s text, %2 the note.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkInfo</name>
    <message>
        <source>Not recorded</source>
        <extracomment>The way a device was connected was not recorded.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GHz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cellular</source>
        <extracomment>A mobile data connection whose generation (4G, 5G) is not known.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Mbps</source>
        <extracomment>The rate the link was negotiated at.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveTestScreen</name>
    <message>
        <source>Testing Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test failed. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress %1 percent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ManualIpDialog</name>
    <message>
        <source>Enter IP manually</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host or IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. 192.168.1.20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MonitorCopy</name>
    <message>
        <source>Stopped before the run finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n hours</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>An interval of hours and minutes: %1 is e.g. &quot;1 hour&quot;, %2 e.g. &quot;30 minutes&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The last %n runs couldn&apos;t complete.</source>
        <translation>
            <numerusform>The last run couldn&apos;t complete.</numerusform>
            <numerusform>The last %n runs couldn&apos;t complete.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n runs in a row below the %1 Mbps baseline.</source>
        <extracomment>%1 is the baseline download speed.</extracomment>
        <translation>
            <numerusform>%n run in a row below the %1 Mbps baseline.</numerusform>
            <numerusform>%n runs in a row below the %1 Mbps baseline.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n runs in a row below the %2 Mbps baseline.</source>
        <extracomment>%1 runs so far out of %n needed in a row; %2 is the baseline download speed.</extracomment>
        <translation>
            <numerusform>%1 of %n run in a row below the %2 Mbps baseline.</numerusform>
            <numerusform>%1 of %n runs in a row below the %2 Mbps baseline.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Building a baseline — %n more runs before a regression can be flagged.</source>
        <translation>
            <numerusform>Building a baseline — %n more run before a regression can be flagged.</numerusform>
            <numerusform>Building a baseline — %n more runs before a regression can be flagged.</numerusform>
        </translation>
    </message>
    <message>
        <source>Building a baseline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Baseline %1 Mbps, from the last %n runs.</source>
        <extracomment>%1 is the baseline download speed; %n the number of runs it is the median of.</extracomment>
        <translation>
            <numerusform>Baseline %1 Mbps, from the last run.</numerusform>
            <numerusform>Baseline %1 Mbps, from the last %n runs.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Monitoring was paused, so %n runs did not happen. The series has a gap.</source>
        <translation>
            <numerusform>Monitoring was paused, so %n run did not happen. The series has a gap.</numerusform>
            <numerusform>Monitoring was paused, so %n runs did not happen. The series has a gap.</numerusform>
        </translation>
    </message>
    <message>
        <source>Norvalin raises an alert only after %1 runs in a row come in more than %2% below the median of the runs before them. A single slow run never raises one. It needs %3 runs before an alert is possible at all, and after raising one it stays quiet for %4.</source>
        <extracomment>%1 runs in a row, %2 percent, %3 runs, %4 a time such as &quot;6 hours&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This test stays on your own network — the traffic never leaves it and costs you nothing in data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each run moves real data to and from Cloudflare, in both directions, for about ten seconds each way. Run one and Norvalin will estimate the daily total from your own speed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1 per run at your measured speed — roughly %2 a day at this interval. That is real data on a metered connection.</source>
        <extracomment>%1 and %2 are amounts of data, e.g. &quot;150 MB&quot; and &quot;3.6 GB&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin: %1 has slowed</source>
        <extracomment>A desktop notification&apos;s title; %1 is what is monitored, e.g. &quot;Internet speed test&quot; or &quot;192.168.1.20:52520&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n runs in a row at %1 Mbps or below, against a baseline of %2 Mbps — about %3% down.</source>
        <extracomment>%1 the latest download speed, %2 the baseline, %3 the drop in percent.</extracomment>
        <translation>
            <numerusform>%n run in a row at %1 Mbps or below, against a baseline of %2 Mbps — about %3% down.</numerusform>
            <numerusform>%n runs in a row at %1 Mbps or below, against a baseline of %2 Mbps — about %3% down.</numerusform>
        </translation>
    </message>
    <message>
        <source>The computer went to sleep during this run.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet speed test</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MonitorScreen</name>
    <message>
        <source>Scheduled Monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. %2</source>
        <extracomment>An alert read out: %1 its title, %2 its body.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What to watch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet speed test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your connection to the wider internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device on this network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another device running the Norvalin server. Find its address on the Devices screen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run every</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When Norvalin will tell you</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start monitoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <extracomment>Monitoring is paused.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Runs were missed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <extracomment>The chart of the session&apos;s download speeds.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t complete — %1</source>
        <extracomment>A run of the session that failed; %1 says why.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n runs this session, every %1</source>
        <extracomment>%1 is the interval, e.g. &quot;1 hour&quot;.</extracomment>
        <translation>
            <numerusform>%n run this session, every %1</numerusform>
            <numerusform>%n runs this session, every %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NoticeCard</name>
    <message>
        <source>%1. %2</source>
        <extracomment>A notice read aloud: %1 is its title, %2 its text.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PeerCard</name>
    <message>
        <source>How this test went</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the test of %1 went</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide tests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show every test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network: %1</source>
        <extracomment>%1 is the name the user gave the network the test ran on.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This measured the software path inside this device, not your network. Run Norvalin on a second device and test against that for a real LAN figure.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PingMonitorScreen</name>
    <message>
        <source>Ping Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <extracomment>The field for the host name or IP address to probe.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>packet loss</source>
        <extracomment>Beside the big loss figure (&quot;1.4%&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round trip</source>
        <extracomment>The heading of the chart of each probe&apos;s round-trip time.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answered</source>
        <extracomment>The legend of the probe strip&apos;s colours.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer (loss)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each mark below the line is one probe, oldest on the left. The line above plots only the probes that were answered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>min</source>
        <extracomment>The round-trip figures of the window: the shortest.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>avg</source>
        <extracomment>The round-trip figures of the window: the average.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>max</source>
        <extracomment>The round-trip figures of the window: the longest.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>jitter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PingWording</name>
    <message>
        <source>No probe could be sent yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for the first probe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every probe was answered — nothing was dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n probes got no answer.</source>
        <extracomment>%1 probes of the %n answered or lost in the window got no answer.</extracomment>
        <translation>
            <numerusform>%1 of %n probes got no answer.</numerusform>
            <numerusform>%1 of %n probes got no answer.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>A share of probes lost; German writes a space before the sign (&quot;3,3 %&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>connected</source>
        <extracomment>How one probe went: the connection to the host was made.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused (host answered)</source>
        <extracomment>How one probe went: the host refused the connection, which still counts as an answer.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>network unreachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host name not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blocked by the system</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProbeStrip</name>
    <message>
        <source>No probes yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Last %n probes, %1 answered. Newest: %2</source>
        <extracomment>What a screen reader says about the probe strip: of the last %n probes, %1 were answered; %2 lists the newest results, newest first (&quot;12 milliseconds, no answer&quot;).</extracomment>
        <translation>
            <numerusform>Last probe, %1 answered. Newest: %2</numerusform>
            <numerusform>Last %n probes, %1 answered. Newest: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProcessorLoad</name>
    <message>
        <source>This device&apos;s processor may have limited this figure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The other device&apos;s processor may have limited this figure.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RadialGauge</name>
    <message>
        <source>Measuring</source>
        <extracomment>The gauge read aloud before its first figure; %1 names it (&quot;Download&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: measuring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>The gauge read aloud: %1 names it (&quot;Download&quot;), %2 is the figure with its unit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>just now</source>
        <extracomment>How long ago something happened, under a minute.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1m ago</source>
        <extracomment>Short form: %1 minutes ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1h ago</source>
        <extracomment>Short form: %1 hours ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1d ago</source>
        <extracomment>Short form: %1 days ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1w ago</source>
        <extracomment>Short form: %1 weeks ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1mo ago</source>
        <extracomment>Short form: %1 months ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1y ago</source>
        <extracomment>Short form: %1 years ago.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RenameNetworkDialog</name>
    <message>
        <source>Rename network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultScreen</name>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test finished. %1. Download %2, upload %3</source>
        <extracomment>Read aloud when the result appears: %1 is the verdict, %2 the download and %3 the upload figure with units.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This result is no longer available. Go back and run the test again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScreenPage</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerScreen</name>
    <message>
        <source>Server Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn this device into a test server. Other devices on the same Wi-Fi can scan the QR code or open the URL to run a speed test against it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting server…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep this screen open — the server stops if the app is closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No second device? Open this address in this device’s own browser to run the test from there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices can&apos;t reach this? Try another address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing now: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your OS may ask to allow network access the first time — allow it so other devices can reach this server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerScreenState</name>
    <message>
        <source>%1 / %2 Mbps</source>
        <extracomment>A result on the server page: %1 is the download, %2 the upload rate.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both ends of this test were this device. This measured the software path inside this device, not your network. Run Norvalin on a second device and test against that for a real LAN figure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something went wrong starting the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server is running on port %1, but no network address was found. Connect this device to Wi-Fi, then stop and start the server again.</source>
        <extracomment>%1 is the port number.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save device name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the network you&apos;re on right now a name. Renaming it corrects every past result shown for it, not just new ones.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking your current network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking your current network…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected to a network we can identify right now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current network: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name of the current network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. Home - Living Room</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save network name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved networks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Internet speed test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Withdraw agreement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Withdrawn. The internet speed test will ask again before it runs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licenses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label must be 1-64 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have agreed that the internet speed test may contact Cloudflare. Norvalin&apos;s speed tests still run only between your own devices on your local network, and are unaffected by this.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have not agreed to this, so the internet speed test will not run and nothing is sent to Cloudflare. Every other Norvalin tool works without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One exception: the Ping Monitor probes whichever address you point it at, which can be outside your network — it starts out suggesting Cloudflare&apos;s %1. It sends nothing until you press Start, and the address is always shown before you do.</source>
        <extracomment>%1 is an IP address. &quot;Start&quot; is the Ping Monitor&apos;s button.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The name is still &quot;%2&quot;.</source>
        <extracomment>%1 is the sentence saying why saving failed, %2 the device name kept.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name must be 1-64 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The network&apos;s name is unchanged.</source>
        <extracomment>%1 is the sentence saying why saving failed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The name was kept.</source>
        <extracomment>%1 is the sentence saying why deleting failed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The agreement is still on record.</source>
        <extracomment>%1 is the sentence saying why saving failed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes effect the next time you start the server -- it updates the name broadcast over mDNS and shown in %1.</source>
        <extracomment>%1 is the server&apos;s address for its own description, &quot;/api/info&quot;; it stays as it is.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra certificate authority (a PEM file, optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra certificate authority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The internet speed test can measure against a private https:// service instead. Certificates are always checked; an authority named here is trusted beside the system&apos;s own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the public service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 The service is unchanged.</source>
        <extracomment>%1 is the sentence saying why saving failed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved. The notice now names %1.</source>
        <extracomment>%1 is the host of the internet test&apos;s service, as the notice names it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>https://speed.example.net</source>
        <extracomment>An example of a service address; keep it a https:// address.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpeedPhase</name>
    <message>
        <source>Ping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpeedPlot</name>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download rose to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 under load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>The top of a chart&apos;s scale: %1 is the number, %2 the unit (Mbps, ms).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download rose to %1, upload rose to %2</source>
        <extracomment>The rate chart read aloud: the peak download (%1) and upload (%2) rates with their units.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload rose to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpeedPlots</name>
    <message>
        <source>Rate over time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency over time (shaded: the idle range)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpokenFigures</name>
    <message>
        <source>%1 megabit per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 megabits per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 millisecond</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no results yet</source>
        <extracomment>%1 names the series, e.g. &quot;Latency&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No results yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <extracomment>A series with a single value: %1 names the series, %2 is the value with its unit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stayed at %2</source>
        <extracomment>%1 names the series, %2 is the value with its unit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stayed at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rose from %2 to %3</source>
        <extracomment>%1 names the series, %2 is the first number, %3 the last one with its unit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rose from %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fell from %2 to %3</source>
        <extracomment>%1 names the series, %2 is the first number, %3 the last one with its unit.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fell from %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatTile</name>
    <message>
        <source>%1 %2</source>
        <extracomment>A result tile read aloud: %1 is its label (&quot;Download&quot;), %2 its figure (&quot;412.3 Mbps&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TypedAddress</name>
    <message>
        <source>Enter a host name or IP address to probe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter just a host, with no scheme or path — &quot;router.lan&quot;, not &quot;https://router.lan/status&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That does not look like a host name or IP address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::DeviceListModel</name>
    <message>
        <source>Unidentified device</source>
        <extracomment>The title of a device card when the device gave no name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::DevicesScreenState</name>
    <message>
        <source>Working out which network this device is on...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Looking up names for the devices that answered...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the local network...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Checking %1 - %2 of %n probes</source>
        <extracomment>The scan&apos;s progress: %1 is the network (&quot;192.168.1.0/24&quot;), %2 how many of the %n connection attempts are done.</extracomment>
        <translation>
            <numerusform>Checking %1 - %2 of %n probe</numerusform>
            <numerusform>Checking %1 - %2 of %n probes</numerusform>
        </translation>
    </message>
    <message>
        <source>No local network to scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device doesn&apos;t have an address on a Wi-Fi or Ethernet network right now. A cellular-only connection, or a VPN that carries all traffic, gives Norvalin no local network to look at. Connect to Wi-Fi or plug in an Ethernet cable and scan again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device names are limited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin could not start an mDNS browse on this device, so the names devices publish about themselves are unavailable. A VPN that carries all traffic, a firewall or a Wi-Fi network that keeps its clients on separate segments, and a device with no mDNS service of its own all look exactly like this. The addresses below are still real; many of them will simply have no name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some checks were blocked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operating system refused some connections to the local network, so this list may be missing devices. It is not a complete picture of the network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing else answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No other address on this network answered on the ports Norvalin checks, and nothing announced itself over mDNS. That does not mean the network is empty: devices that ignore unknown connections are invisible to this kind of scan, and some networks keep clients on separate segments so they cannot see each other at all.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a snapshot from the moment you asked, not continuous monitoring — Norvalin is not watching your network between scans.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin checked %1: the 254 addresses in the local range, on ports %2, and asks mDNS and reverse DNS for names. A device that ignores all of those will not appear. Where this device&apos;s neighbour table knows a device&apos;s hardware address, it is shown; Norvalin does not guess the manufacturer from it.</source>
        <extracomment>%1 is the network scanned (&quot;192.168.1.0/24&quot;), %2 the ports checked (&quot;80, 443, 22&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Norvalin checks the 254 addresses in the local range, on ports %1, and asks mDNS and reverse DNS for names. A device that ignores all of those will not appear. Where this device&apos;s neighbour table knows a device&apos;s hardware address, it is shown; Norvalin does not guess the manufacturer from it.</source>
        <extracomment>%1 is the list of ports checked (&quot;80, 443, 22&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::HistoryScreenState</name>
    <message>
        <source>Couldn&apos;t refresh history.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ms under load</source>
        <extracomment>The round trip while the connection was busy with the download and upload.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::InternetChart</name>
    <message>
        <source>ms under load</source>
        <extracomment>The unit over the chart&apos;s lower panel: the round trip while the connection was busy.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::InternetResultScreenState</name>
    <message>
        <source>Checking for a LAN result to compare…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comparing…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::InternetTestScreenState</name>
    <message>
        <source>ping</source>
        <comment>phase</comment>
        <extracomment>The phase of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>download</source>
        <comment>phase</comment>
        <extracomment>The phase of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>upload</source>
        <comment>phase</comment>
        <extracomment>The phase of the test that failed, after &quot;Failed during:&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed during: %1</source>
        <extracomment>%1 is the phase of the test: ping, download or upload.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something went wrong.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::MonitorScreenState</name>
    <message>
        <source>Runs while this screen is open on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitoring runs for as long as Norvalin is open and this screen is in front. There is no background service in the desktop build, so leaving this screen or closing the window stops it. Alerts appear on this screen and as a desktop notification.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was started and no data was sent. A scheduled internet test contacts Cloudflare on a timer, so Norvalin will not run one until you have read and accepted that notice. You can start again to read it, or watch a device on this network instead — that traffic never leaves your network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raised %1</source>
        <extracomment>When the alert was raised; %1 is how long ago, e.g. &quot;5m ago&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No runs are happening right now. Monitoring picks up again when Norvalin is back in front of you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chart appears once there are two measured runs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a port between 1 and 65535.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitoring stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You withdrew your agreement to the internet test, so monitoring stopped and nothing more was sent to the speed-test service. Start again to read the notice and decide, or watch a device on this network instead.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::PeerSummaryModel</name>
    <message>
        <source>best %1</source>
        <extracomment>Under a history card&apos;s speed: the best speed of all tests with that device.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ping %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>norvalin::PingScreenState</name>
    <message>
        <source>Is it dropping, or just slow?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A speed test averages over a few seconds, which hides a burst of dropped packets completely. This watches one host continuously and shows every single result, so a drop looks like a drop.

Norvalin opens a TCP connection to the host and port above once a second and times the handshake. Nothing is sent until you press Start, and probing stops as soon as you leave this screen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That host name could not be found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No probe could be sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No address could be looked up for &quot;%1&quot;, so no probe has left this device. Check the spelling, or enter an IP address such as %2. This says nothing about your connection quality — nothing was measured.</source>
        <extracomment>%1 is the host name typed, %2 an IP address to try instead.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every attempt failed before it reached the network — there is no route to %1 from this device right now. That is a connectivity failure, not packet loss, so no loss rate is shown: nothing was measured to lose.</source>
        <extracomment>%1 is the host probed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Last %1 of %n probes shown</source>
        <extracomment>%1 is how many of the window&apos;s %n probes are shown so far.</extracomment>
        <translation>
            <numerusform>Last %1 of %n probe shown</numerusform>
            <numerusform>Last %1 of %n probes shown</numerusform>
        </translation>
    </message>
    <message>
        <source>since start: %1 sent, %2 lost</source>
        <extracomment>%1 probes sent since Start; %2 the share of them that got no answer (&quot;1.4%&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n could not be sent</source>
        <extracomment>How many probes since Start could not leave this device at all.</extracomment>
        <translation>
            <numerusform>%n could not be sent</numerusform>
            <numerusform>%n could not be sent</numerusform>
        </translation>
    </message>
    <message>
        <source>Two answered probes are needed before a trend line means anything.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No probe has completed yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe %1 to %2 — %3 in %4.</source>
        <extracomment>The newest probe: %1 its number, %2 host:port, %3 how it went (&quot;connected&quot;), %4 its round trip (&quot;12 ms&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe %1 to %2 — %3.</source>
        <extracomment>The newest probe: %1 its number, %2 host:port, %3 how it went (&quot;no answer&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a TCP connect probe, not an ICMP ping. Norvalin opens a connection to the host and port you chose, times the handshake, and closes it. Phone platforms do not let an app send ICMP echoes at all, so `ping` in a terminal measures the same round trip with a different packet and the two will not agree exactly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A connection that is REFUSED still counts as answered: a refusal means the host sent a reply back, so it is reachable — it simply is not listening on that port. Only a probe that gets no answer within %1 s counts as loss. A probe that could not be sent at all (no route, unknown host name, blocked by the system) is counted separately and left out of the loss rate, because it says nothing about whether packets are being dropped.</source>
        <extracomment>%1 is the probe&apos;s time-out in seconds (&quot;2&quot;).</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probes run only while this screen is open. If the host you chose is on the internet rather than on your own network, this traffic leaves your local network to reach it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a port between 1 and 65535.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
