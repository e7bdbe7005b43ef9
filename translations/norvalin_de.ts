<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Cli</name>
    <message>
        <source>norvalin: unknown command &apos;%1&apos;</source>
        <translation>norvalin: unbekannter Befehl „%1“</translation>
    </message>
</context>
<context>
    <name>CliDiscover</name>
    <message>
        <source>norvalin discover: %1</source>
        <translation>norvalin discover: %1</translation>
    </message>
    <message>
        <source>No Norvalin server found.</source>
        <translation>Kein Norvalin-Server gefunden.</translation>
    </message>
</context>
<context>
    <name>CliExport</name>
    <message>
        <source>norvalin export: %1</source>
        <translation>norvalin export: %1</translation>
    </message>
    <message>
        <source>not a stored test: &apos;%1&apos;</source>
        <translation>kein gespeicherter Test: „%1“</translation>
    </message>
    <message>
        <source>--out needs one directory</source>
        <translation>--out braucht genau ein Verzeichnis</translation>
    </message>
    <message>
        <source>unknown argument &apos;%1&apos;</source>
        <translation>unbekanntes Argument „%1“</translation>
    </message>
    <message>
        <source>norvalin export: no lan result with id %1</source>
        <translation>norvalin export: kein LAN-Ergebnis mit der ID %1</translation>
    </message>
    <message>
        <source>norvalin export: no internet result with id %1</source>
        <translation>norvalin export: kein Internet-Ergebnis mit der ID %1</translation>
    </message>
    <message>
        <source>No results to export yet.</source>
        <translation>Noch keine Ergebnisse zum Exportieren.</translation>
    </message>
    <message>
        <source>norvalin: %1 is not a directory</source>
        <translation>norvalin: %1 ist kein Verzeichnis</translation>
    </message>
    <message>
        <source>norvalin: no directory to export to: HOME is not set or does not exist; name one with --out DIR</source>
        <translation>norvalin: kein Verzeichnis für den Export: HOME ist nicht gesetzt oder existiert nicht; eines mit --out VERZEICHNIS angeben</translation>
    </message>
    <message>
        <source>norvalin: cannot export the history: %1</source>
        <translation>norvalin: Der Verlauf kann nicht exportiert werden: %1</translation>
    </message>
</context>
<context>
    <name>CliHistory</name>
    <message numerus="yes">
        <source>  %1: %n tests</source>
        <translation>
            <numerusform>  %1: %n Test</numerusform>
            <numerusform>  %1: %n Tests</numerusform>
        </translation>
    </message>
    <message>
        <source>latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6 on %7</source>
        <extracomment>%5 is the direction as stored (&quot;download&quot;, &quot;upload&quot; or &quot;both&quot;); %7 names the network</extracomment>
        <translation>zuletzt %1 / %2 Mbit/s, Ping %3 ms, Jitter %4 ms, %5 am %6 in %7</translation>
    </message>
    <message>
        <source>latest %1 / %2 Mbps, ping %3 ms, jitter %4 ms, %5 at %6</source>
        <translation>zuletzt %1 / %2 Mbit/s, Ping %3 ms, Jitter %4 ms, %5 am %6</translation>
    </message>
    <message>
        <source>best %1 / %2 Mbps</source>
        <translation>bestes %1 / %2 Mbit/s</translation>
    </message>
    <message>
        <source>  %1: %2 / %3 Mbps, ping %4 ms</source>
        <translation>  %1: %2 / %3 Mbit/s, Ping %4 ms</translation>
    </message>
    <message>
        <source>, jitter %1 ms</source>
        <translation>, Jitter %1 ms</translation>
    </message>
    <message>
        <source>, +%1 ms under load</source>
        <translation>, +%1 ms unter Last</translation>
    </message>
    <message>
        <source>, grade %1</source>
        <extracomment>The grade of the latency under load, a letter from A to F</extracomment>
        <translation>, Note %1</translation>
    </message>
    <message>
        <source> on %1</source>
        <extracomment>After an internet result&apos;s figures: the network it was measured on</extracomment>
        <translation> in %1</translation>
    </message>
    <message>
        <source>norvalin history: unknown argument &apos;%1&apos;</source>
        <translation>norvalin history: unbekanntes Argument „%1“</translation>
    </message>
    <message>
        <source>norvalin history: --samples is written as JSON; add --json</source>
        <translation>norvalin history: --samples wird als JSON ausgegeben; --json hinzufügen</translation>
    </message>
    <message>
        <source>norvalin history: not a stored test: &apos;%1&apos;</source>
        <translation>norvalin history: kein gespeicherter Test: „%1“</translation>
    </message>
    <message>
        <source>norvalin history: no lan result with id %1</source>
        <translation>norvalin history: kein LAN-Ergebnis mit der ID %1</translation>
    </message>
    <message>
        <source>norvalin history: no internet result with id %1</source>
        <translation>norvalin history: kein Internet-Ergebnis mit der ID %1</translation>
    </message>
    <message>
        <source>norvalin: cannot read the history: %1</source>
        <translation>norvalin: Der Verlauf kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>No LAN results yet.</source>
        <translation>Noch keine LAN-Ergebnisse.</translation>
    </message>
    <message>
        <source>LAN peers:</source>
        <translation>LAN-Gegenstellen:</translation>
    </message>
    <message>
        <source>No internet results yet.</source>
        <translation>Noch keine Internet-Ergebnisse.</translation>
    </message>
    <message>
        <source>Internet results:</source>
        <translation>Internet-Ergebnisse:</translation>
    </message>
</context>
<context>
    <name>CliInfo</name>
    <message>
        <source>%1 (best)</source>
        <extracomment>After the address this device would announce, among the others it has</extracomment>
        <translation>%1 (beste)</translation>
    </message>
    <message>
        <source>none</source>
        <extracomment>No address, no network</extracomment>
        <translation>keine</translation>
    </message>
    <message>
        <source>Device name:</source>
        <translation>Gerätename:</translation>
    </message>
    <message>
        <source>LAN addresses:</source>
        <translation>LAN-Adressen:</translation>
    </message>
    <message>
        <source>Network:</source>
        <translation>Netzwerk:</translation>
    </message>
    <message>
        <source>Network type:</source>
        <translation>Netzwerktyp:</translation>
    </message>
    <message>
        <source>Link:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <source>Internet test:</source>
        <translation>Internettest:</translation>
    </message>
    <message>
        <source>agreed</source>
        <translation>zugestimmt</translation>
    </message>
    <message>
        <source>not agreed</source>
        <translation>nicht zugestimmt</translation>
    </message>
</context>
<context>
    <name>CliInternet</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Download        %1 Mbit/s</source>
        <extracomment>The labels of the result lines are padded to line up their figures</extracomment>
        <translation>Download        %1 Mbit/s</translation>
    </message>
    <message>
        <source>Upload          %1 Mbit/s</source>
        <translation>Upload          %1 Mbit/s</translation>
    </message>
    <message>
        <source>Ping            %1 ms</source>
        <translation>Ping            %1 ms</translation>
    </message>
    <message>
        <source>Jitter          %1 ms</source>
        <translation>Jitter          %1 ms</translation>
    </message>
    <message>
        <source>Jitter          %1</source>
        <translation>Jitter          %1</translation>
    </message>
    <message>
        <source>Under load      idle %1, download %2, upload %3</source>
        <translation>Unter Last      Leerlauf %1, Download %2, Upload %3</translation>
    </message>
    <message>
        <source>Bloat           %1  grade %2</source>
        <extracomment>Bloat is how much the latency rose under load; the grade is a letter from A to F</extracomment>
        <translation>Latenzanstieg   %1  Note %2</translation>
    </message>
    <message>
        <source>Bloat           %1</source>
        <translation>Latenzanstieg   %1</translation>
    </message>
    <message>
        <source>Responsiveness  %1 round trips per minute under load</source>
        <translation>Reaktionsfähigkeit %1 Roundtrips pro Minute unter Last</translation>
    </message>
    <message>
        <source>Answered from   %1</source>
        <extracomment>%1 is the code of the service&apos;s data centre that answered, e.g. FRA</extracomment>
        <translation>Antwort aus     %1</translation>
    </message>
    <message>
        <source>norvalin internet: settings could not be read (%1)</source>
        <translation>norvalin internet: Die Einstellungen konnten nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>The service&apos;s certificate could not be verified, so nothing was measured. For a private service, name its certificate authority with --ca-file.</source>
        <translation>Das Zertifikat des Dienstes konnte nicht geprüft werden, daher wurde nichts gemessen. Für einen privaten Dienst dessen Zertifizierungsstelle mit --ca-file angeben.</translation>
    </message>
    <message>
        <source>norvalin internet: cancelled</source>
        <translation>norvalin internet: abgebrochen</translation>
    </message>
    <message>
        <source>norvalin internet: the result could not be stored in the history</source>
        <translation>norvalin internet: Das Ergebnis konnte nicht im Verlauf gespeichert werden</translation>
    </message>
    <message>
        <source>norvalin %1: the agreement could not be recorded: %2</source>
        <extracomment>%1 is the command (internet or monitor), %2 why</extracomment>
        <translation>norvalin %1: Die Zustimmung konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>CliMonitor</name>
    <message>
        <source>download %1 Mbps, upload %2 Mbps, ping %3</source>
        <translation>Download %1 Mbit/s, Upload %2 Mbit/s, Ping %3</translation>
    </message>
    <message>
        <source>Couldn&apos;t complete — %1</source>
        <translation>Nicht abgeschlossen – %1</translation>
    </message>
    <message>
        <source>norvalin monitor: settings could not be read again (%1)</source>
        <translation>norvalin monitor: Die Einstellungen konnten nicht erneut gelesen werden (%1)</translation>
    </message>
    <message>
        <source>norvalin monitor: %1</source>
        <translation>norvalin monitor: %1</translation>
    </message>
    <message>
        <source>not a host or host:port: &apos;%1&apos;</source>
        <translation>kein Host und kein Host:Port: „%1“</translation>
    </message>
    <message>
        <source>Enter a port between 1 and 65535.</source>
        <translation>Einen Port zwischen 1 und 65535 eingeben.</translation>
    </message>
    <message>
        <source>the interval is a whole number of minutes from 1 to %1</source>
        <translation>das Intervall ist eine ganze Zahl von Minuten von 1 bis %1</translation>
    </message>
    <message>
        <source>--metrics takes [HOST:]PORT with an IPv4 HOST</source>
        <translation>--metrics erwartet [HOST:]PORT mit einem IPv4-HOST</translation>
    </message>
    <message>
        <source>give --lan HOST[:PORT] or --internet</source>
        <translation>--lan HOST[:PORT] oder --internet angeben</translation>
    </message>
    <message>
        <source>give --interval MINUTES</source>
        <translation>--interval MINUTEN angeben</translation>
    </message>
    <message>
        <source>--agree, --service and --ca-file belong to --internet</source>
        <translation>--agree, --service und --ca-file gehören zu --internet</translation>
    </message>
    <message>
        <source>norvalin monitor: settings could not be read (%1)</source>
        <translation>norvalin monitor: Die Einstellungen konnten nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>norvalin monitor: the metrics cannot be served: %1</source>
        <translation>norvalin monitor: Die Messwerte können nicht bereitgestellt werden: %1</translation>
    </message>
    <message>
        <source>Metrics at http://%1:%2/metrics</source>
        <translation>Messwerte unter http://%1:%2/metrics</translation>
    </message>
    <message>
        <source>Alert: %1. %2</source>
        <extracomment>%1 the alert&apos;s title, %2 its sentences</extracomment>
        <translation>Warnung: %1. %2</translation>
    </message>
    <message>
        <source>norvalin monitor: the agreement to the internet test was withdrawn, so monitoring stopped; nothing more was sent.</source>
        <translation>norvalin monitor: Die Zustimmung zum Internettest wurde zurückgezogen, daher wurde die Überwachung beendet; es wurde nichts mehr gesendet.</translation>
    </message>
    <message>
        <source>norvalin monitor: monitoring failed: %1</source>
        <translation>norvalin monitor: Die Überwachung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Monitoring %1 every %2; Ctrl-C stops.</source>
        <extracomment>%1 what is monitored, %2 the interval (&quot;5 minutes&quot;)</extracomment>
        <translation>Überwache %1 alle %2; Strg+C beendet.</translation>
    </message>
</context>
<context>
    <name>CliOutput</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>ping</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation>Ping</translation>
    </message>
    <message>
        <source>%1 Mbit/s</source>
        <translation>%1 Mbit/s</translation>
    </message>
    <message>
        <source>download</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation>Download</translation>
    </message>
    <message>
        <source>upload</source>
        <extracomment>The phase of a running test, on its live line (at most 8 characters fit)</extracomment>
        <translation>Upload</translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation>Ping %1 ms</translation>
    </message>
    <message>
        <source>Rate over time (D download, U upload), top %1 Mbit/s</source>
        <extracomment>Heading of the chart drawn with letters: D marks download, U upload</extracomment>
        <translation>Rate über die Zeit (D Download, U Upload), oben %1 Mbit/s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>CliPing</name>
    <message>
        <source>%1 sent, %2 answered, %3 lost (%4), %5 could not be sent</source>
        <extracomment>%4 is the share lost, e.g. &quot;2 %&quot;; the last form adds the probes that could not be sent</extracomment>
        <translation>%1 gesendet, %2 beantwortet, %3 verloren (%4), %5 nicht sendbar</translation>
    </message>
    <message>
        <source>%1 sent, %2 answered, %3 lost (%4)</source>
        <translation>%1 gesendet, %2 beantwortet, %3 verloren (%4)</translation>
    </message>
    <message numerus="yes">
        <source>last %n probes: min %1, avg %2, max %3, jitter %4</source>
        <translation>
            <numerusform>letzte Probe: Min. %1, Mittel %2, Max. %3, Jitter %4</numerusform>
            <numerusform>letzte %n Proben: Min. %1, Mittel %2, Max. %3, Jitter %4</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin ping: %1</source>
        <translation>norvalin ping: %1</translation>
    </message>
    <message>
        <source>norvalin ping: that is not a host, or its port is not between 1 and 65535</source>
        <translation>norvalin ping: Das ist kein Host, oder sein Port liegt nicht zwischen 1 und 65535</translation>
    </message>
    <message>
        <source>TCP connect to %1, once a second</source>
        <translation>TCP-Verbindung zu %1, einmal pro Sekunde</translation>
    </message>
    <message>
        <source>probe %1 to %2: %3 in %4</source>
        <extracomment>%3 is the probe&apos;s outcome (&quot;answered&quot;, &quot;no answer&quot; ...), %4 its round-trip time</extracomment>
        <translation>Probe %1 an %2: %3 in %4</translation>
    </message>
    <message>
        <source>probe %1 to %2: %3</source>
        <translation>Probe %1 an %2: %3</translation>
    </message>
</context>
<context>
    <name>CliScan</name>
    <message numerus="yes">
        <source>[%1] %2 - looking up names, %n found</source>
        <extracomment>The live line of a scan: %1 a bar of # and ., %2 the network scanned (192.168.1.0/24)</extracomment>
        <translation>
            <numerusform>[%1] %2 – Namen werden gesucht, %n gefunden</numerusform>
            <numerusform>[%1] %2 – Namen werden gesucht, %n gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>[%1] %2 - %3 of %4 probes, %n found</source>
        <translation>
            <numerusform>[%1] %2 – %3 von %4 Proben, %n gefunden</numerusform>
            <numerusform>[%1] %2 – %3 von %4 Proben, %n gefunden</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin scan: the system refused some connections; the list may be missing devices</source>
        <translation>norvalin scan: Das System hat einige Verbindungen verweigert; in der Liste können Geräte fehlen</translation>
    </message>
    <message numerus="yes">
        <source>%n devices on %1:</source>
        <translation>
            <numerusform>%n Gerät in %1:</numerusform>
            <numerusform>%n Geräte in %1:</numerusform>
        </translation>
    </message>
    <message>
        <source>Unidentified device</source>
        <translation>Unbekanntes Gerät</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>A device&apos;s name and where it came from (&quot;mDNS&quot;, &quot;reverse DNS&quot; ...)</extracomment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>no open port</source>
        <translation>kein offener Port</translation>
    </message>
    <message>
        <source>ports %1</source>
        <translation>Ports %1</translation>
    </message>
    <message>
        <source>[this device]</source>
        <translation>[dieses Gerät]</translation>
    </message>
    <message>
        <source>[Norvalin server %1]</source>
        <translation>[Norvalin-Server %1]</translation>
    </message>
    <message>
        <source>norvalin scan: settings could not be read: %1</source>
        <translation>norvalin scan: Die Einstellungen konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>norvalin scan: Norvalin servers cannot be looked for over mDNS here</source>
        <translation>norvalin scan: Norvalin-Server können hier nicht über mDNS gesucht werden</translation>
    </message>
    <message>
        <source>norvalin scan: %1</source>
        <translation>norvalin scan: %1</translation>
    </message>
    <message>
        <source>the scan ended early</source>
        <translation>der Scan wurde vorzeitig beendet</translation>
    </message>
    <message>
        <source>norvalin scan: this device has no address on a local network to scan</source>
        <translation>norvalin scan: Dieses Gerät hat keine Adresse in einem lokalen Netzwerk, das durchsucht werden könnte</translation>
    </message>
    <message>
        <source>norvalin scan: the system refused every connection to the local network</source>
        <translation>norvalin scan: Das System hat jede Verbindung ins lokale Netzwerk verweigert</translation>
    </message>
</context>
<context>
    <name>CliServe</name>
    <message>
        <source>download %1 Mbps, upload %2 Mbps, ping %3 ms, jitter %4 ms</source>
        <translation>Download %1 Mbit/s, Upload %2 Mbit/s, Ping %3 ms, Jitter %4 ms</translation>
    </message>
    <message>
        <source>norvalin serve: the name must be 1 to 64 characters</source>
        <translation>norvalin serve: Der Name muss 1 bis 64 Zeichen lang sein</translation>
    </message>
    <message>
        <source>norvalin serve: settings could not be read (%1); using the default name</source>
        <translation>norvalin serve: Die Einstellungen konnten nicht gelesen werden (%1); der Standardname wird verwendet</translation>
    </message>
    <message>
        <source>Result from %1: %2 (%3): %4</source>
        <extracomment>%1 the tester&apos;s address, %2 its name, %3 its kind (as it sends it), %4 the figures</extracomment>
        <translation>Ergebnis von %1: %2 (%3): %4</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Testing now: %1</source>
        <translation>Test läuft: %1</translation>
    </message>
    <message>
        <source>Testing finished</source>
        <translation>Test beendet</translation>
    </message>
    <message>
        <source>Serving on %1</source>
        <translation>Server läuft unter %1</translation>
    </message>
</context>
<context>
    <name>CliSettings</name>
    <message>
        <source>norvalin: not connected to a network that can be identified; give its NETWORK_ID (such as 192.168.1.0/24)</source>
        <translation>norvalin: nicht mit einem erkennbaren Netzwerk verbunden; dessen NETZWERK_ID angeben (etwa 192.168.1.0/24)</translation>
    </message>
    <message>
        <source>Network %1: no name</source>
        <translation>Netzwerk %1: kein Name</translation>
    </message>
    <message>
        <source>norvalin: the network name must be 1 to %1 characters once blanks at both ends are removed</source>
        <translation>norvalin: Der Netzwerkname muss ohne Leerzeichen an den Enden 1 bis %1 Zeichen lang sein</translation>
    </message>
    <message>
        <source>Network %1: %2</source>
        <translation>Netzwerk %1: %2</translation>
    </message>
    <message>
        <source>norvalin: the name must be 1 to %1 characters once blanks at both ends are removed</source>
        <translation>norvalin: Der Name muss ohne Leerzeichen an den Enden 1 bis %1 Zeichen lang sein</translation>
    </message>
    <message>
        <source>Device name: %1</source>
        <translation>Gerätename: %1</translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation>Dienst: %1</translation>
    </message>
    <message>
        <source>Also trusted: %1</source>
        <extracomment>The extra certificate authority file trusted beside the system&apos;s</extracomment>
        <translation>Zusätzlich vertraut: %1</translation>
    </message>
    <message>
        <source>Agreement: on record (withdraw it with: norvalin settings internet-test revoke)</source>
        <translation>Zustimmung: erteilt (zurückziehen mit: norvalin settings internet-test revoke)</translation>
    </message>
    <message>
        <source>Agreement: not given (give it with: norvalin internet --agree)</source>
        <translation>Zustimmung: nicht erteilt (erteilen mit: norvalin internet --agree)</translation>
    </message>
    <message>
        <source>Agreement withdrawn: the internet test will ask again before it sends anything.</source>
        <translation>Zustimmung zurückgezogen: Der Internettest fragt erneut, bevor er etwas sendet.</translation>
    </message>
</context>
<context>
    <name>CliTest</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Loaded    idle %1, download %2, upload %3</source>
        <translation>Unter Last  Leerlauf %1, Download %2, Upload %3</translation>
    </message>
    <message>
        <source>Bloat     %1  grade %2</source>
        <extracomment>Bloat is how much the latency rose under load; the grade is a letter from A to F</extracomment>
        <translation>Latenzanstieg %1  Note %2</translation>
    </message>
    <message>
        <source>Bloat     %1</source>
        <translation>Latenzanstieg %1</translation>
    </message>
    <message>
        <source>Responsiveness  %1 round trips per minute under load</source>
        <translation>Reaktionsfähigkeit %1 Roundtrips pro Minute unter Last</translation>
    </message>
    <message>
        <source>norvalin test: not a host or host:port: &apos;%1&apos;</source>
        <translation>norvalin test: kein Host und kein Host:Port: „%1“</translation>
    </message>
    <message>
        <source>norvalin test: settings could not be read (%1); using the default name</source>
        <translation>norvalin test: Die Einstellungen konnten nicht gelesen werden (%1); der Standardname wird verwendet</translation>
    </message>
    <message>
        <source>norvalin test: cannot look for servers: %1</source>
        <translation>norvalin test: Es kann nicht nach Servern gesucht werden: %1</translation>
    </message>
    <message>
        <source>norvalin test: no Norvalin server found on this network; give its address</source>
        <translation>norvalin test: Kein Norvalin-Server in diesem Netzwerk gefunden; seine Adresse angeben</translation>
    </message>
    <message numerus="yes">
        <source>norvalin test: %n servers found; choose one:</source>
        <translation>
            <numerusform>norvalin test: %n Server gefunden; einen auswählen:</numerusform>
            <numerusform>norvalin test: %n Server gefunden; einen auswählen:</numerusform>
        </translation>
    </message>
    <message>
        <source>norvalin test: cancelled</source>
        <translation>norvalin test: abgebrochen</translation>
    </message>
    <message>
        <source>norvalin test: the result could not be stored in the history</source>
        <translation>norvalin test: Das Ergebnis konnte nicht im Verlauf gespeichert werden</translation>
    </message>
    <message>
        <source>Download  %1 Mbit/s</source>
        <extracomment>The labels of the result lines are padded to line up their figures</extracomment>
        <translation>Download  %1 Mbit/s</translation>
    </message>
    <message>
        <source>Upload    %1 Mbit/s</source>
        <translation>Upload    %1 Mbit/s</translation>
    </message>
    <message>
        <source>Ping      %1 ms</source>
        <translation>Ping      %1 ms</translation>
    </message>
    <message>
        <source>Jitter    %1 ms</source>
        <translation>Jitter    %1 ms</translation>
    </message>
</context>
<context>
    <name>HistoryExport</name>
    <message>
        <source>Copied this test as JSON to the clipboard.</source>
        <translation>Dieser Test wurde als JSON in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>Saved this test to %1</source>
        <translation>Dieser Test wurde unter %1 gespeichert</translation>
    </message>
    <message>
        <source>Couldn&apos;t export this test.</source>
        <translation>Dieser Test konnte nicht exportiert werden.</translation>
    </message>
</context>
<context>
    <name>HistoryScreen</name>
    <message>
        <source>How the newest internet test went</source>
        <translation>Verlauf des neuesten Internettests</translation>
    </message>
    <message>
        <source>Internet · %1</source>
        <translation>Internet · %1</translation>
    </message>
    <message>
        <source>This test was kept without its course over time; its figures are in the list.</source>
        <translation>Dieser Test wurde ohne seinen zeitlichen Verlauf gespeichert; seine Werte stehen in der Liste.</translation>
    </message>
    <message>
        <source>Export this test as JSON</source>
        <translation>Diesen Test als JSON exportieren</translation>
    </message>
</context>
<context>
    <name>LatencyWording</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>idle %1</source>
        <translation>Leerlauf %1</translation>
    </message>
    <message>
        <source>downloading %1</source>
        <translation>beim Download %1</translation>
    </message>
    <message>
        <source>uploading %1</source>
        <translation>beim Upload %1</translation>
    </message>
    <message>
        <source>Latency: %1</source>
        <translation>Latenz: %1</translation>
    </message>
    <message>
        <source>Grade %1: latency did not change under load</source>
        <translation>Note %1: Die Latenz blieb unter Last gleich</translation>
    </message>
    <message>
        <source>Grade %1: latency rose by %2 under load</source>
        <translation>Note %1: Die Latenz stieg unter Last um %2</translation>
    </message>
    <message>
        <source>Grade %1: latency fell by %2 under load</source>
        <translation>Note %1: Die Latenz sank unter Last um %2</translation>
    </message>
    <message>
        <source>%1 round trips per minute under load</source>
        <translation>%1 Roundtrips pro Minute unter Last</translation>
    </message>
</context>
<context>
    <name>PeerCard</name>
    <message>
        <source>How this test went</source>
        <translation>Verlauf dieses Tests</translation>
    </message>
    <message>
        <source>How the test of %1 went</source>
        <translation>Verlauf des Tests vom %1</translation>
    </message>
</context>
<context>
    <name>SpeedPlot</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Download rose to %1</source>
        <translation>Download stieg auf %1</translation>
    </message>
    <message>
        <source>upload rose to %1</source>
        <translation>Upload stieg auf %1</translation>
    </message>
    <message>
        <source>Latency</source>
        <translation>Latenz</translation>
    </message>
    <message>
        <source>%1 under load</source>
        <translation>%1 unter Last</translation>
    </message>
</context>
<context>
    <name>SpeedPlots</name>
    <message>
        <source>Rate over time</source>
        <translation>Rate über die Zeit</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Latency over time (shaded: the idle range)</source>
        <translation>Latenz über die Zeit (schattiert: der Bereich im Leerlauf)</translation>
    </message>
</context>
</TS>
