<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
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
        <extracomment>%5 is the direction as stored (&quot;download&quot;, &quot;upload&quot; or &quot;both&quot;); %7 names the network</extracomment>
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
        <source>Enter a port between 1 and 65535.</source>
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
    <name>HistoryExport</name>
    <message>
        <source>Copied this test as JSON to the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved this test to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t export this test.</source>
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
</context>
<context>
    <name>LatencyWording</name>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>idle %1</source>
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
    <name>PeerCard</name>
    <message>
        <source>How this test went</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the test of %1 went</source>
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
        <source>upload rose to %1</source>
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
</TS>
