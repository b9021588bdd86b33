<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AppDelegate</name>
    <message>
        <source>Mardel</source>
        <translation>Mardel</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened.</source>
        <translation>Die Datenbank %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>No report files (*.txt, *.txt.gz) in %1.</source>
        <translation>Keine Berichtsdateien (*.txt, *.txt.gz) in %1.</translation>
    </message>
    <message>
        <source>Import Reports</source>
        <translation>Berichte importieren</translation>
    </message>
    <message>
        <source>Sales reports (*.txt *.txt.gz)</source>
        <translation>Verkaufsberichte (*.txt *.txt.gz)</translation>
    </message>
    <message>
        <source>Web Site</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>No web browser could be started for %1. Copy the address and open it in your browser.</source>
        <translation>Für %1 konnte kein Webbrowser gestartet werden. Kopieren Sie die Adresse und öffnen Sie sie in Ihrem Browser.</translation>
    </message>
    <message>
        <source>About Mardel</source>
        <translation>Über Mardel</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Mardel %1&lt;/h3&gt;&lt;p&gt;Sales, reviews and chart ranks of your App Store products.&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Mardel %1&lt;/h3&gt;&lt;p&gt;Verkäufe, Rezensionen und Chart-Platzierungen Ihrer App-Store-Produkte.&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>KTKeychain</name>
    <message>
        <source>Passwords cannot be stored: no keyring service is running on this desktop. Start a Secret Service keyring, such as GNOME Keyring or KWallet, and enter the password again.</source>
        <translation>Passwörter können nicht gespeichert werden: In dieser Arbeitsumgebung läuft kein Schlüsselbunddienst. Starten Sie einen Secret-Service-Schlüsselbund wie GNOME Keyring oder KWallet und geben Sie das Passwort erneut ein.</translation>
    </message>
</context>
<context>
    <name>MDAccountsController</name>
    <message>
        <source>Apple ID</source>
        <translation>Apple-ID</translation>
    </message>
    <message>
        <source>Vendor ID</source>
        <translation>Anbieter-ID</translation>
    </message>
    <message>
        <source>The iTunes Connect accounts whose daily sales reports are downloaded. Their passwords are kept in the desktop&apos;s keyring, never in the settings.</source>
        <translation>Die iTunes-Connect-Konten, deren tägliche Verkaufsberichte heruntergeladen werden. Ihre Passwörter liegen im Schlüsselbund der Arbeitsumgebung, nie in den Einstellungen.</translation>
    </message>
    <message>
        <source>Add an account</source>
        <translation>Ein Konto hinzufügen</translation>
    </message>
    <message>
        <source>Add account</source>
        <translation>Konto hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected account</source>
        <translation>Das ausgewählte Konto entfernen</translation>
    </message>
    <message>
        <source>Remove account</source>
        <translation>Konto entfernen</translation>
    </message>
    <message>
        <source>Passwords cannot be stored on this desktop: no keyring service (Secret Service) is running. Start a keyring such as GNOME Keyring or KWallet, then open the preferences again. Reports cannot be downloaded until the passwords are stored.</source>
        <translation>In dieser Arbeitsumgebung können keine Passwörter gespeichert werden: Es läuft kein Schlüsselbunddienst (Secret Service). Starten Sie einen Schlüsselbund wie GNOME Keyring oder KWallet und öffnen Sie die Einstellungen erneut. Berichte können erst heruntergeladen werden, wenn die Passwörter gespeichert sind.</translation>
    </message>
    <message>
        <source>The password could not be stored in the keyring. %1</source>
        <translation>Das Passwort konnte nicht im Schlüsselbund gespeichert werden. %1</translation>
    </message>
    <message>
        <source>The password could not be moved to the new Apple ID. %1</source>
        <translation>Das Passwort konnte nicht zur neuen Apple-ID übertragen werden. %1</translation>
    </message>
    <message>
        <source>Enter the Apple ID and the vendor number of the new account first.</source>
        <translation>Geben Sie zuerst die Apple-ID und die Anbieternummer des neuen Kontos ein.</translation>
    </message>
    <message>
        <source>Passwords cannot be stored on this desktop.</source>
        <translation>In dieser Arbeitsumgebung können keine Passwörter gespeichert werden.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
</context>
<context>
    <name>MDApiKeysController</name>
    <message>
        <source>App Store Connect API keys (reports through the App Store Connect API). The private key is kept in the keyring only.</source>
        <translation>App-Store-Connect-API-Schlüssel (Berichte über die App-Store-Connect-API). Der private Schlüssel liegt nur im Schlüsselbund.</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Key ID</source>
        <translation>Schlüssel-ID</translation>
    </message>
    <message>
        <source>Issuer ID</source>
        <translation>Aussteller-ID</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Anbieter</translation>
    </message>
    <message>
        <source>API key accounts</source>
        <translation>API-Schlüssel-Konten</translation>
    </message>
    <message>
        <source>Add an API key account</source>
        <translation>Ein API-Schlüssel-Konto hinzufügen</translation>
    </message>
    <message>
        <source>Add API key account</source>
        <translation>API-Schlüssel-Konto hinzufügen</translation>
    </message>
    <message>
        <source>Remove the selected API key account and its key</source>
        <translation>Das ausgewählte API-Schlüssel-Konto und seinen Schlüssel entfernen</translation>
    </message>
    <message>
        <source>Remove API key account</source>
        <translation>API-Schlüssel-Konto entfernen</translation>
    </message>
    <message>
        <source>API key</source>
        <translation>API-Schlüssel</translation>
    </message>
    <message>
        <source>The keyring holds no private key for this account: remove it and add it again.</source>
        <translation>Der Schlüsselbund enthält keinen privaten Schlüssel für dieses Konto: Entfernen Sie es und fügen Sie es erneut hinzu.</translation>
    </message>
    <message>
        <source>Choose the private key file (.p8) of the API key.</source>
        <translation>Wählen Sie die private Schlüsseldatei (.p8) des API-Schlüssels.</translation>
    </message>
    <message>
        <source>The key file %1 cannot be read: %2</source>
        <translation>Die Schlüsseldatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The file %1 is not a private key file (.p8): it is too large.</source>
        <translation>Die Datei %1 ist keine private Schlüsseldatei (.p8): Sie ist zu groß.</translation>
    </message>
    <message>
        <source>The API key account could not be added.</source>
        <translation>Das API-Schlüssel-Konto konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Add an API Key Account</source>
        <translation>API-Schlüssel-Konto hinzufügen</translation>
    </message>
    <message>
        <source>Create the key in App Store Connect under Users and Access ▸ Integrations (Finance or Sales access), then download its .p8 file.</source>
        <translation>Erstellen Sie den Schlüssel in App Store Connect unter „Benutzer und Zugriff ▸ Integrationen“ (Zugriff „Finanzen“ oder „Vertrieb“) und laden Sie dann seine .p8-Datei herunter.</translation>
    </message>
    <message>
        <source>C&amp;hoose…</source>
        <translation>Aus&amp;wählen…</translation>
    </message>
    <message>
        <source>&amp;Issuer ID:</source>
        <translation>&amp;Aussteller-ID:</translation>
    </message>
    <message>
        <source>&amp;Key ID:</source>
        <translation>&amp;Schlüssel-ID:</translation>
    </message>
    <message>
        <source>&amp;Vendor number:</source>
        <translation>Anbieter&amp;nummer:</translation>
    </message>
    <message>
        <source>Private key &amp;file:</source>
        <translation>Private Schlüssel&amp;datei:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Choose the Private Key File</source>
        <translation>Private Schlüsseldatei auswählen</translation>
    </message>
    <message>
        <source>Private keys (*.p8 *.pem);;All files (*)</source>
        <translation>Private Schlüssel (*.p8 *.pem);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>MDApiReportDownloader</name>
    <message>
        <source>All reports already downloaded</source>
        <translation>Alle Berichte sind bereits heruntergeladen</translation>
    </message>
    <message>
        <source>Signing as %1</source>
        <translation>Anmeldung als %1</translation>
    </message>
    <message>
        <source>Checking report for %1</source>
        <translation>Bericht für %1 wird geprüft</translation>
    </message>
    <message>
        <source>Too many requests, waiting %1 seconds</source>
        <translation>Zu viele Anfragen, %1 Sekunden Wartezeit</translation>
    </message>
    <message>
        <source>Report not available</source>
        <translation>Bericht nicht verfügbar</translation>
    </message>
    <message>
        <source>Downloading report</source>
        <translation>Bericht wird heruntergeladen</translation>
    </message>
    <message>
        <source>Importing report</source>
        <translation>Bericht wird importiert</translation>
    </message>
</context>
<context>
    <name>MDApplicationFilterController</name>
    <message>
        <source>%1 · %2 by %3</source>
        <translation>%1 · %2 nach %3</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Group by</source>
        <translation>Gruppieren nach</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
</context>
<context>
    <name>MDApplicationView</name>
    <message>
        <source>Choose the dates, the graph, the grouping and the map</source>
        <translation>Zeitraum, Diagramm, Gruppierung und Karte wählen</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Graphs</source>
        <translation>Diagramme</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Apple ID</source>
        <translation>Apple-ID</translation>
    </message>
    <message>
        <source>First sale</source>
        <translation>Erster Verkauf</translation>
    </message>
    <message>
        <source>Last sale</source>
        <translation>Letzter Verkauf</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>All time</source>
        <translation>Insgesamt</translation>
    </message>
    <message>
        <source>Per day</source>
        <translation>Pro Tag</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Verkäufe</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Erstattungen</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>Umsatz</translation>
    </message>
</context>
<context>
    <name>MDCompareFilterController</name>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>no series chosen</source>
        <translation>keine Reihe ausgewählt</translation>
    </message>
    <message>
        <source>%1 · %2 by %3</source>
        <translation>%1 · %2 nach %3</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Group by</source>
        <translation>Gruppieren nach</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleich</translation>
    </message>
    <message>
        <source>Search products</source>
        <translation>Produkte suchen</translation>
    </message>
    <message>
        <source>Compared series</source>
        <translation>Verglichene Reihen</translation>
    </message>
    <message numerus="yes">
        <source>%n series</source>
        <translation>
            <numerusform>%n Reihe</numerusform>
            <numerusform>%n Reihen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MDCompareView</name>
    <message>
        <source>Choose the dates, the grouping and the compared series</source>
        <translation>Zeitraum, Gruppierung und verglichene Reihen wählen</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Pie Chart</source>
        <translation>Kreisdiagramm</translation>
    </message>
    <message>
        <source>Nothing Chosen to Compare</source>
        <translation>Nichts zum Vergleichen ausgewählt</translation>
    </message>
    <message>
        <source>Choose the products and figures to compare: they are drawn side by side.</source>
        <translation>Wählen Sie die Produkte und Kennzahlen, die Sie vergleichen möchten: Sie werden nebeneinander dargestellt.</translation>
    </message>
    <message>
        <source>Choose Series…</source>
        <translation>Reihen auswählen …</translation>
    </message>
</context>
<context>
    <name>MDDashboardFilterController</name>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Verkäufe</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>Umsatz</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>%1 · %2 by %3</source>
        <translation>%1 · %2 nach %3</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Group by</source>
        <translation>Gruppieren nach</translation>
    </message>
</context>
<context>
    <name>MDDashboardReport</name>
    <message>
        <source>%1 Downloads</source>
        <translation>%1 Downloads</translation>
    </message>
    <message>
        <source>%1 Sales</source>
        <translation>%1 Verkäufe</translation>
    </message>
    <message>
        <source>%1 Updates</source>
        <translation>%1 Aktualisierungen</translation>
    </message>
    <message>
        <source>%1 Revenue</source>
        <translation>%1 Umsatz</translation>
    </message>
</context>
<context>
    <name>MDDashboardView</name>
    <message>
        <source>Choose the dates, the graph and the grouping</source>
        <translation>Zeitraum, Diagramm und Gruppierung wählen</translation>
    </message>
    <message>
        <source>Graphs</source>
        <translation>Diagramme</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>MDDataController</name>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
</context>
<context>
    <name>MDDetailsController</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Verkäufe</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Erstattungen</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>Umsatz</translation>
    </message>
</context>
<context>
    <name>MDDropboxApiSync</name>
    <message>
        <source>Downloading data...</source>
        <translation>Daten werden heruntergeladen …</translation>
    </message>
    <message>
        <source>Sync data...</source>
        <translation>Daten werden abgeglichen …</translation>
    </message>
    <message>
        <source>Uploading data...</source>
        <translation>Daten werden hochgeladen …</translation>
    </message>
    <message>
        <source>Another machine synced meanwhile; merging its copy...</source>
        <translation>Ein anderer Rechner hat inzwischen abgeglichen; seine Kopie wird zusammengeführt …</translation>
    </message>
    <message>
        <source>Sync cancelled; nothing was uploaded.</source>
        <translation>Abgleich abgebrochen; es wurde nichts hochgeladen.</translation>
    </message>
    <message>
        <source>The local database is not open.</source>
        <translation>Die lokale Datenbank ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>No private temporary file could be made.</source>
        <translation>Es konnte keine private temporäre Datei angelegt werden.</translation>
    </message>
    <message>
        <source>Sync cancelled; nothing was merged or uploaded.</source>
        <translation>Abgleich abgebrochen; es wurde nichts zusammengeführt oder hochgeladen.</translation>
    </message>
    <message>
        <source>Dropbox sync completed</source>
        <translation>Dropbox-Abgleich abgeschlossen</translation>
    </message>
    <message>
        <source>The shared copy kept changing while it was merged (%1 rounds); nothing was overwritten. Sync again later.</source>
        <translation>Die gemeinsame Kopie hat sich während des Zusammenführens immer wieder geändert (%1 Durchgänge); es wurde nichts überschrieben. Gleichen Sie später erneut ab.</translation>
    </message>
</context>
<context>
    <name>MDDropboxAuth</name>
    <message>
        <source>Sync is not configured: choose a sync folder in the preferences, or give Mardel a Dropbox app key (MARDEL_DROPBOX_APP_KEY; see the README).</source>
        <translation>Der Abgleich ist nicht eingerichtet: Wählen Sie in den Einstellungen einen Abgleichsordner oder geben Sie Mardel einen Dropbox-App-Schlüssel (MARDEL_DROPBOX_APP_KEY; siehe README).</translation>
    </message>
    <message>
        <source>Dropbox could not be reached: %1</source>
        <translation>Dropbox ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>Dropbox is not linked: link it in the preferences (General, Dropbox) or with &apos;mardel-cli dropbox link&apos;.</source>
        <translation>Dropbox ist nicht verbunden: Verbinden Sie es in den Einstellungen (Allgemein, Dropbox) oder mit „mardel-cli dropbox link“.</translation>
    </message>
    <message>
        <source>The Dropbox address &quot;%1&quot; is not an https address; the sync sends its keys with every request and does not use it.</source>
        <translation>Die Dropbox-Adresse „%1“ ist keine https-Adresse; der Abgleich sendet seine Schlüssel mit jeder Anfrage und verwendet sie daher nicht.</translation>
    </message>
    <message>
        <source>Dropbox did not give Mardel access (%1%2).</source>
        <translation>Dropbox hat Mardel keinen Zugriff gewährt (%1%2).</translation>
    </message>
    <message>
        <source>This sign-in was used already; start linking again.</source>
        <translation>Diese Anmeldung wurde bereits verwendet; beginnen Sie die Verbindung erneut.</translation>
    </message>
    <message>
        <source>No code was given; start linking again.</source>
        <translation>Es wurde kein Code angegeben; beginnen Sie die Verbindung erneut.</translation>
    </message>
    <message>
        <source>Linking cancelled.</source>
        <translation>Verbinden abgebrochen.</translation>
    </message>
    <message>
        <source>Dropbox did not accept the code (%1); start linking again.</source>
        <translation>Dropbox hat den Code nicht angenommen (%1); beginnen Sie die Verbindung erneut.</translation>
    </message>
    <message>
        <source>Dropbox&apos;s answer holds no lasting access (no refresh token); nothing was stored.</source>
        <translation>Die Antwort von Dropbox enthält keinen dauerhaften Zugriff (kein Refresh-Token); es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>The Dropbox access could not be stored in the keyring, so it was withdrawn again. %1</source>
        <translation>Der Dropbox-Zugriff konnte nicht im Schlüsselbund gespeichert werden und wurde daher wieder entzogen. %1</translation>
    </message>
    <message>
        <source>Linked to Dropbox.</source>
        <translation>Mit Dropbox verbunden.</translation>
    </message>
    <message>
        <source>Linked to the Dropbox of %1.</source>
        <translation>Mit der Dropbox von %1 verbunden.</translation>
    </message>
    <message>
        <source>Dropbox&apos;s answer holds no access token.</source>
        <translation>Die Antwort von Dropbox enthält kein Zugriffstoken.</translation>
    </message>
    <message>
        <source>The Dropbox access could not be read from the keyring. %1</source>
        <translation>Der Dropbox-Zugriff konnte nicht aus dem Schlüsselbund gelesen werden. %1</translation>
    </message>
    <message>
        <source>Sync cancelled.</source>
        <translation>Abgleich abgebrochen.</translation>
    </message>
    <message>
        <source>Dropbox no longer accepts Mardel&apos;s access (%1): it was withdrawn or has expired. Link Dropbox again in the preferences (General, Dropbox) or with &apos;mardel-cli dropbox link&apos;.</source>
        <translation>Dropbox akzeptiert den Zugriff von Mardel nicht mehr (%1): Er wurde entzogen oder ist abgelaufen. Verbinden Sie Dropbox erneut in den Einstellungen (Allgemein, Dropbox) oder mit „mardel-cli dropbox link“.</translation>
    </message>
    <message>
        <source>Dropbox did not renew the access (%1).</source>
        <translation>Dropbox hat den Zugriff nicht erneuert (%1).</translation>
    </message>
    <message>
        <source>Dropbox did not name the account (%1).</source>
        <translation>Dropbox hat das Konto nicht genannt (%1).</translation>
    </message>
    <message>
        <source>Dropbox was not linked.</source>
        <translation>Dropbox war nicht verbunden.</translation>
    </message>
    <message>
        <source>Unlinked: Dropbox had withdrawn Mardel&apos;s access already.</source>
        <translation>Getrennt: Dropbox hatte den Zugriff von Mardel bereits entzogen.</translation>
    </message>
    <message>
        <source>Mardel forgot its Dropbox access on this machine, but could not withdraw it at Dropbox (%1). Remove Mardel from the connected apps of your Dropbox account.</source>
        <translation>Mardel hat seinen Dropbox-Zugriff auf diesem Rechner vergessen, konnte ihn bei Dropbox aber nicht entziehen (%1). Entfernen Sie Mardel aus den verbundenen Apps Ihres Dropbox-Kontos.</translation>
    </message>
    <message>
        <source>Unlinked: Mardel&apos;s access to your Dropbox was withdrawn and forgotten.</source>
        <translation>Getrennt: Der Zugriff von Mardel auf Ihre Dropbox wurde entzogen und vergessen.</translation>
    </message>
</context>
<context>
    <name>MDDropboxFiles</name>
    <message>
        <source>Sync cancelled.</source>
        <translation>Abgleich abgebrochen.</translation>
    </message>
    <message>
        <source>The upload failed: %1</source>
        <translation>Das Hochladen ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The download failed: %1</source>
        <translation>Das Herunterladen ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Another machine changed the shared copy meanwhile.</source>
        <translation>Ein anderer Rechner hat die gemeinsame Kopie inzwischen geändert.</translation>
    </message>
    <message>
        <source>Dropbox is busy and asks Mardel to wait (%1); sync again later.</source>
        <translation>Dropbox ist ausgelastet und bittet Mardel zu warten (%1); gleichen Sie später erneut ab.</translation>
    </message>
    <message>
        <source>Dropbox refused the upload (%1).</source>
        <translation>Dropbox hat das Hochladen abgelehnt (%1).</translation>
    </message>
    <message>
        <source>Dropbox refused the download (%1).</source>
        <translation>Dropbox hat das Herunterladen abgelehnt (%1).</translation>
    </message>
    <message>
        <source>Dropbox sent the shared copy without its metadata, so it could not be checked.</source>
        <translation>Dropbox hat die gemeinsame Kopie ohne ihre Metadaten gesendet, daher konnte sie nicht geprüft werden.</translation>
    </message>
    <message>
        <source>The shared copy arrived incomplete (%1 of %2 bytes).</source>
        <translation>Die gemeinsame Kopie kam unvollständig an (%1 von %2 Bytes).</translation>
    </message>
    <message>
        <source>Dropbox sent the shared copy without its content hash, so it could not be checked.</source>
        <translation>Dropbox hat die gemeinsame Kopie ohne ihren Inhalts-Hash gesendet, daher konnte sie nicht geprüft werden.</translation>
    </message>
    <message>
        <source>The downloaded copy could not be read: %1</source>
        <translation>Die heruntergeladene Kopie konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The shared copy arrived damaged: its content hash is not the one Dropbox gave.</source>
        <translation>Die gemeinsame Kopie kam beschädigt an: Ihr Inhalts-Hash ist nicht der, den Dropbox angegeben hat.</translation>
    </message>
    <message>
        <source>Dropbox&apos;s answer to the upload is not understood, so the upload is not confirmed.</source>
        <translation>Die Antwort von Dropbox auf das Hochladen ist unverständlich, daher ist das Hochladen nicht bestätigt.</translation>
    </message>
    <message>
        <source>Dropbox stored something other than what was uploaded (its content hash differs).</source>
        <translation>Dropbox hat etwas anderes gespeichert als hochgeladen wurde (der Inhalts-Hash weicht ab).</translation>
    </message>
    <message>
        <source>Dropbox stored %1 of the %2 bytes uploaded.</source>
        <translation>Dropbox hat %1 der %2 hochgeladenen Bytes gespeichert.</translation>
    </message>
    <message>
        <source>The file to upload could not be read.</source>
        <translation>Die hochzuladende Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Dropbox&apos;s answer to the upload is not understood (no session).</source>
        <translation>Die Antwort von Dropbox auf das Hochladen ist unverständlich (keine Sitzung).</translation>
    </message>
    <message>
        <source>Sync cancelled during the upload.</source>
        <translation>Abgleich während des Hochladens abgebrochen.</translation>
    </message>
    <message>
        <source>The upload could not be resumed (%1).</source>
        <translation>Das Hochladen konnte nicht fortgesetzt werden (%1).</translation>
    </message>
</context>
<context>
    <name>MDDropboxLinkBox</name>
    <message>
        <source>Dropbox</source>
        <translation>Dropbox</translation>
    </message>
    <message>
        <source>&amp;Link…</source>
        <translation>&amp;Verbinden …</translation>
    </message>
    <message>
        <source>U&amp;nlink</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>Account:</source>
        <translation>Konto:</translation>
    </message>
    <message>
        <source>Today&apos;s API (OAuth 2)</source>
        <translation>Aktuelle API (OAuth 2)</translation>
    </message>
    <message>
        <source>Legacy API (version 0)</source>
        <translation>Alte API (Version 0)</translation>
    </message>
    <message>
        <source>Dropbox retired the legacy API; it is kept for servers that still speak it.</source>
        <translation>Dropbox hat die alte API eingestellt; sie bleibt für Server erhalten, die sie noch sprechen.</translation>
    </message>
    <message>
        <source>&amp;API:</source>
        <translation>&amp;API:</translation>
    </message>
    <message>
        <source>Unlinking…</source>
        <translation>Verbindung wird getrennt …</translation>
    </message>
    <message>
        <source>Linked.</source>
        <translation>Verbunden.</translation>
    </message>
    <message>
        <source>Linked to the Dropbox of %1.</source>
        <translation>Mit der Dropbox von %1 verbunden.</translation>
    </message>
    <message>
        <source>Not linked.</source>
        <translation>Nicht verbunden.</translation>
    </message>
</context>
<context>
    <name>MDDropboxLinkDialog</name>
    <message>
        <source>Link Dropbox</source>
        <translation>Dropbox verbinden</translation>
    </message>
    <message>
        <source>Mardel opens Dropbox in your web browser. Sign in there and allow Mardel to use its folder in your Dropbox; Mardel goes on by itself once you have.</source>
        <translation>Mardel öffnet Dropbox in Ihrem Webbrowser. Melden Sie sich dort an und erlauben Sie Mardel, seinen Ordner in Ihrer Dropbox zu verwenden; danach fährt Mardel von selbst fort.</translation>
    </message>
    <message>
        <source>Browser on another computer, or a page that shows a code instead?</source>
        <translation>Browser auf einem anderen Rechner oder eine Seite, die stattdessen einen Code zeigt?</translation>
    </message>
    <message>
        <source>&amp;Use a Code Instead</source>
        <translation>Stattdessen einen &amp;Code verwenden</translation>
    </message>
    <message>
        <source>Open this address in a browser, allow Mardel, and paste the code Dropbox shows:</source>
        <translation>Öffnen Sie diese Adresse in einem Browser, erlauben Sie Mardel den Zugriff und fügen Sie den Code ein, den Dropbox anzeigt:</translation>
    </message>
    <message>
        <source>C&amp;ode:</source>
        <translation>C&amp;ode:</translation>
    </message>
    <message>
        <source>&amp;Link</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>The redirect port of the configuration is no port number.</source>
        <translation>Der Weiterleitungsport der Konfiguration ist keine Portnummer.</translation>
    </message>
    <message>
        <source>Mardel cannot receive Dropbox&apos;s answer in the browser (%1).</source>
        <translation>Mardel kann die Antwort von Dropbox im Browser nicht empfangen (%1).</translation>
    </message>
    <message>
        <source>No random numbers could be had from the system; nothing was done.</source>
        <translation>Das System lieferte keine Zufallszahlen; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>No web browser could be opened.</source>
        <translation>Es konnte kein Webbrowser geöffnet werden.</translation>
    </message>
    <message>
        <source>Waiting for Dropbox… Allow Mardel in the page that opened in your browser.</source>
        <translation>Warten auf Dropbox … Erlauben Sie Mardel den Zugriff auf der Seite, die sich in Ihrem Browser geöffnet hat.</translation>
    </message>
    <message>
        <source>Get a &amp;New Code</source>
        <translation>&amp;Neuen Code anfordern</translation>
    </message>
    <message>
        <source>Allow Mardel in the page that opened in your browser, then paste the code Dropbox shows.</source>
        <translation>Erlauben Sie Mardel den Zugriff auf der Seite, die sich in Ihrem Browser geöffnet hat, und fügen Sie dann den Code ein, den Dropbox anzeigt.</translation>
    </message>
    <message>
        <source>Open the address below in a browser on any device, allow Mardel, and paste the code Dropbox shows.</source>
        <translation>Öffnen Sie die Adresse unten in einem Browser auf einem beliebigen Gerät, erlauben Sie Mardel den Zugriff und fügen Sie den Code ein, den Dropbox anzeigt.</translation>
    </message>
    <message>
        <source>This code&apos;s sign-in is spent; get a new code.</source>
        <translation>Die Anmeldung mit diesem Code ist verbraucht; fordern Sie einen neuen Code an.</translation>
    </message>
    <message>
        <source>Linking…</source>
        <translation>Wird verbunden …</translation>
    </message>
</context>
<context>
    <name>MDDropboxSync</name>
    <message>
        <source>Asking Dropbox for access...</source>
        <translation>Zugriff bei Dropbox anfragen …</translation>
    </message>
    <message>
        <source>Downloading data...</source>
        <translation>Daten werden heruntergeladen …</translation>
    </message>
    <message>
        <source>Sync data...</source>
        <translation>Daten werden abgeglichen …</translation>
    </message>
    <message>
        <source>Uploading data...</source>
        <translation>Daten werden hochgeladen …</translation>
    </message>
    <message>
        <source>Sync is not configured: choose a sync folder in the preferences, or build Mardel with a Dropbox consumer key and secret (MARDEL_DROPBOX_KEY, MARDEL_DROPBOX_SECRET).</source>
        <translation>Der Abgleich ist nicht eingerichtet: Wählen Sie in den Einstellungen einen Abgleichsordner oder erstellen Sie Mardel mit einem Dropbox-Consumer-Key und -Secret (MARDEL_DROPBOX_KEY, MARDEL_DROPBOX_SECRET).</translation>
    </message>
    <message>
        <source>The local database is not open.</source>
        <translation>Die lokale Datenbank ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>Sync cancelled.</source>
        <translation>Abgleich abgebrochen.</translation>
    </message>
    <message>
        <source>Dropbox did not grant access (status %1).</source>
        <translation>Dropbox hat keinen Zugriff gewährt (Status %1).</translation>
    </message>
    <message>
        <source>The Dropbox token could not be stored in the keyring. %1</source>
        <translation>Das Dropbox-Token konnte nicht im Schlüsselbund gespeichert werden. %1</translation>
    </message>
    <message>
        <source>Allow Mardel to use your Dropbox on the page that opened in your browser, then sync again.</source>
        <translation>Erlauben Sie Mardel auf der Seite, die sich in Ihrem Browser geöffnet hat, Ihre Dropbox zu verwenden, und gleichen Sie dann erneut ab.</translation>
    </message>
    <message>
        <source>Allow Mardel to use your Dropbox at %1, then sync again.</source>
        <translation>Erlauben Sie Mardel unter %1, Ihre Dropbox zu verwenden, und gleichen Sie dann erneut ab.</translation>
    </message>
    <message>
        <source>Network Error %1</source>
        <translation>Netzwerkfehler %1</translation>
    </message>
    <message>
        <source>Network Error Dropbox answered %1 to the access request.</source>
        <translation>Netzwerkfehler: Dropbox hat auf die Zugriffsanfrage mit %1 geantwortet.</translation>
    </message>
    <message>
        <source>No private temporary file could be made.</source>
        <translation>Es konnte keine private temporäre Datei angelegt werden.</translation>
    </message>
    <message>
        <source>The shared copy could not be downloaded: %1. Nothing was uploaded.</source>
        <translation>Die gemeinsame Kopie konnte nicht heruntergeladen werden: %1. Es wurde nichts hochgeladen.</translation>
    </message>
    <message>
        <source>Dropbox refused the access (status %1).</source>
        <translation>Dropbox hat den Zugriff verweigert (Status %1).</translation>
    </message>
    <message>
        <source>Dropbox answered %1 to the download; nothing was uploaded.</source>
        <translation>Dropbox hat auf das Herunterladen mit %1 geantwortet; es wurde nichts hochgeladen.</translation>
    </message>
    <message>
        <source>Sync cancelled; nothing was uploaded.</source>
        <translation>Abgleich abgebrochen; es wurde nichts hochgeladen.</translation>
    </message>
    <message>
        <source>Sync cancelled during the upload.</source>
        <translation>Abgleich während des Hochladens abgebrochen.</translation>
    </message>
    <message>
        <source>The upload failed: %1</source>
        <translation>Das Hochladen ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Dropbox refused the upload (status %1); the shared copy was not replaced.</source>
        <translation>Dropbox hat das Hochladen abgelehnt (Status %1); die gemeinsame Kopie wurde nicht ersetzt.</translation>
    </message>
    <message>
        <source>Dropbox sync completed</source>
        <translation>Dropbox-Abgleich abgeschlossen</translation>
    </message>
</context>
<context>
    <name>MDFolderSync</name>
    <message>
        <source>Reading the shared copy...</source>
        <translation>Gemeinsame Kopie wird gelesen …</translation>
    </message>
    <message>
        <source>Sync data...</source>
        <translation>Daten werden abgeglichen …</translation>
    </message>
    <message>
        <source>Writing the shared copy...</source>
        <translation>Gemeinsame Kopie wird geschrieben …</translation>
    </message>
    <message>
        <source>The sync folder &quot;%1&quot; does not exist.</source>
        <translation>Der Abgleichsordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The local database is not open.</source>
        <translation>Die lokale Datenbank ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>Sync cancelled.</source>
        <translation>Abgleich abgebrochen.</translation>
    </message>
    <message>
        <source>No private temporary file could be made.</source>
        <translation>Es konnte keine private temporäre Datei angelegt werden.</translation>
    </message>
    <message>
        <source>The shared copy %1 could not be read; nothing was changed.</source>
        <translation>Die gemeinsame Kopie %1 konnte nicht gelesen werden; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>%1 (%2) Nothing was written to the sync folder.</source>
        <translation>%1 (%2) Es wurde nichts in den Abgleichsordner geschrieben.</translation>
    </message>
    <message>
        <source>Sync cancelled; nothing was written to the sync folder.</source>
        <translation>Abgleich abgebrochen; es wurde nichts in den Abgleichsordner geschrieben.</translation>
    </message>
    <message>
        <source>The sync folder %1 cannot be written to.</source>
        <translation>In den Abgleichsordner %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>The shared copy %1 could not be written: %2</source>
        <translation>Die gemeinsame Kopie %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Sync completed through %1.</source>
        <translation>Abgleich über %1 abgeschlossen.</translation>
    </message>
    <message>
        <source>The shared copy in %1 kept changing while it was merged; nothing was written. Sync again later.</source>
        <translation>Die gemeinsame Kopie in %1 hat sich während des Zusammenführens immer wieder geändert; es wurde nichts geschrieben. Gleichen Sie später erneut ab.</translation>
    </message>
</context>
<context>
    <name>MDGeographyView</name>
    <message>
        <source>Choose the dates and the figure the map shows</source>
        <translation>Zeitraum und die Kennzahl der Karte wählen</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Countries</source>
        <translation>Länder</translation>
    </message>
</context>
<context>
    <name>MDIdleCompactor</name>
    <message>
        <source>Compacting the database...</source>
        <translation>Die Datenbank wird komprimiert …</translation>
    </message>
    <message>
        <source>Converting the database (only this once)</source>
        <translation>Die Datenbank wird umgewandelt (nur dieses eine Mal)</translation>
    </message>
    <message>
        <source>Rebuilding the indexes</source>
        <translation>Die Indizes werden neu aufgebaut</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>The database could not be compacted (%1). Mardel tries again at its next start.</source>
        <translation>Die Datenbank konnte nicht komprimiert werden (%1). Mardel versucht es beim nächsten Start erneut.</translation>
    </message>
</context>
<context>
    <name>MDJobCatalogue</name>
    <message>
        <source>Checking reports...</source>
        <translation>Berichte werden geprüft …</translation>
    </message>
    <message>
        <source>Updating reviews...</source>
        <translation>Rezensionen werden aktualisiert …</translation>
    </message>
    <message>
        <source>Updating ratings...</source>
        <translation>Bewertungen werden aktualisiert …</translation>
    </message>
    <message>
        <source>Updating ranks...</source>
        <translation>Platzierungen werden aktualisiert …</translation>
    </message>
    <message>
        <source>Importing reports...</source>
        <translation>Berichte werden importiert …</translation>
    </message>
    <message>
        <source>Sync with Dropbox</source>
        <translation>Abgleich mit Dropbox</translation>
    </message>
    <message>
        <source>Another download is running</source>
        <translation>Ein anderer Download läuft bereits</translation>
    </message>
    <message>
        <source>No accounts. Add your Apple ID and vendor number, or an App Store Connect API key, to download your reports.</source>
        <translation>Keine Konten. Fügen Sie Ihre Apple-ID und Anbieternummer oder einen App-Store-Connect-API-Schlüssel hinzu, um Ihre Berichte herunterzuladen.</translation>
    </message>
    <message>
        <source>No keyring service answers, so the accounts&apos; passwords cannot be read.</source>
        <translation>Kein Schlüsselbunddienst antwortet, daher können die Passwörter der Konten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>An account has no Apple ID.</source>
        <translation>Ein Konto hat keine Apple-ID.</translation>
    </message>
    <message>
        <source>No password stored for %1.</source>
        <translation>Für %1 ist kein Passwort gespeichert.</translation>
    </message>
    <message>
        <source>No private key stored for the API key %1.</source>
        <translation>Für den API-Schlüssel %1 ist kein privater Schlüssel gespeichert.</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Ratings</source>
        <translation>Bewertungen</translation>
    </message>
    <message>
        <source>Ranks</source>
        <translation>Platzierungen</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Import completed</source>
        <translation>Import abgeschlossen</translation>
    </message>
    <message>
        <source>%1 was not imported: %2</source>
        <translation>%1 wurde nicht importiert: %2</translation>
    </message>
    <message>
        <source>%1 of %2 files were not imported (%3): %4</source>
        <translation>%1 von %2 Dateien wurden nicht importiert (%3): %4</translation>
    </message>
    <message>
        <source>Dropbox sync completed</source>
        <translation>Dropbox-Abgleich abgeschlossen</translation>
    </message>
    <message>
        <source>Sync with the shared folder completed</source>
        <translation>Abgleich mit dem gemeinsamen Ordner abgeschlossen</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Abgleich</translation>
    </message>
    <message>
        <source>Preparing the figures</source>
        <translation>Die Zahlen werden vorbereitet</translation>
    </message>
    <message>
        <source>Summing the sales of every day</source>
        <translation>Die Verkäufe jedes Tages werden summiert</translation>
    </message>
    <message>
        <source>The summaries of the sales could not be built (%1); the figures are read from the sales rows, which takes longer.</source>
        <translation>Die Zusammenfassungen der Verkäufe konnten nicht erstellt werden (%1); die Zahlen werden aus den Verkaufszeilen gelesen, was länger dauert.</translation>
    </message>
</context>
<context>
    <name>MDJobQueue</name>
    <message>
        <source>Reloading data...</source>
        <translation>Daten werden neu geladen …</translation>
    </message>
</context>
<context>
    <name>MDMainWindow</name>
    <message>
        <source>Mardel</source>
        <translation>Mardel</translation>
    </message>
    <message>
        <source>Import reports</source>
        <translation>Berichte importieren</translation>
    </message>
    <message>
        <source>Download reports</source>
        <translation>Berichte herunterladen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Importieren …</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Drucken…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Exportieren…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>&amp;Store</source>
        <translation>&amp;Store</translation>
    </message>
    <message>
        <source>Download &amp;Reports</source>
        <translation>&amp;Berichte herunterladen</translation>
    </message>
    <message>
        <source>Download Re&amp;views</source>
        <translation>&amp;Rezensionen herunterladen</translation>
    </message>
    <message>
        <source>Download R&amp;atings</source>
        <translation>B&amp;ewertungen herunterladen</translation>
    </message>
    <message>
        <source>Update Ra&amp;nks</source>
        <translation>&amp;Platzierungen aktualisieren</translation>
    </message>
    <message>
        <source>Sync with &amp;Dropbox</source>
        <translation>Mit &amp;Dropbox abgleichen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Visit &amp;Web Site</source>
        <translation>&amp;Webseite besuchen</translation>
    </message>
    <message>
        <source>&amp;About Mardel</source>
        <translation>&amp;Über Mardel</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Ranks</source>
        <translation>Platzierungen</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Abgleich</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Mardel (%1 new)</source>
        <translation>Mardel (%1 neu)</translation>
    </message>
</context>
<context>
    <name>MDMapDetailsController</name>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Verkäufe</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Erstattungen</translation>
    </message>
    <message>
        <source>Revenue</source>
        <translation>Umsatz</translation>
    </message>
</context>
<context>
    <name>MDMapFilterController</name>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
</context>
<context>
    <name>MDMenuController</name>
    <message>
        <source>No Sales Yet</source>
        <translation>Noch keine Verkäufe</translation>
    </message>
    <message>
        <source>Your sales come from the daily sales reports of App Store Connect:
add your account to download them, or import report files you saved.</source>
        <translation>Ihre Verkäufe stammen aus den täglichen Verkaufsberichten von App Store Connect: Fügen Sie Ihr Konto hinzu, um sie herunterzuladen, oder importieren Sie gespeicherte Berichtsdateien.</translation>
    </message>
    <message>
        <source>Import Reports…</source>
        <translation>Berichte importieren …</translation>
    </message>
    <message>
        <source>Add Account…</source>
        <translation>Konto hinzufügen …</translation>
    </message>
    <message>
        <source>Nothing was changed. If another program is writing to the database, try again when
it is done; “mardel-cli check --repair” sets aside rows that no figure can count.</source>
        <translation>Es wurde nichts geändert. Wenn ein anderes Programm in die Datenbank schreibt, versuchen Sie es erneut, sobald es fertig ist; „mardel-cli check --repair“ legt Zeilen beiseite, die keine Kennzahl zählen kann.</translation>
    </message>
    <message>
        <source>Click to switch between the short and the detailed summary</source>
        <translation>Klicken, um zwischen kurzer und ausführlicher Zusammenfassung zu wechseln</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Drucken…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Exportieren…</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Geography</source>
        <translation>Geografie</translation>
    </message>
    <message>
        <source>Money</source>
        <translation>Finanzen</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleich</translation>
    </message>
    <message>
        <source>Sales</source>
        <translation>Verkäufe</translation>
    </message>
    <message>
        <source>Ratings</source>
        <translation>Bewertungen</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Ranks</source>
        <translation>Platzierungen</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The file “%1” could not be written.</source>
        <translation>Die Datei „%1“ konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>MDMessageBar</name>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close the message</source>
        <translation>Die Meldung schließen</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Open Accounts…</source>
        <translation>Konten öffnen …</translation>
    </message>
    <message>
        <source>Choose Applications…</source>
        <translation>Anwendungen auswählen …</translation>
    </message>
    <message>
        <source>Choose Charts…</source>
        <translation>Charts auswählen …</translation>
    </message>
    <message>
        <source>Set Up Sync…</source>
        <translation>Abgleich einrichten …</translation>
    </message>
    <message>
        <source>Copy Address</source>
        <translation>Adresse kopieren</translation>
    </message>
</context>
<context>
    <name>MDMoneyFilterController</name>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>All applications</source>
        <translation>Alle Anwendungen</translation>
    </message>
    <message>
        <source>%1 · %2 by %3</source>
        <translation>%1 · %2 nach %3</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Group by</source>
        <translation>Gruppieren nach</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
</context>
<context>
    <name>MDMoneyReport</name>
    <message>
        <source>US Dollar</source>
        <translation>US-Dollar</translation>
    </message>
    <message>
        <source>Euro</source>
        <translation>Euro</translation>
    </message>
    <message>
        <source>Pound Sterling</source>
        <translation>Pfund Sterling</translation>
    </message>
    <message>
        <source>Yen</source>
        <translation>Yen</translation>
    </message>
    <message>
        <source>Canadian Dollar</source>
        <translation>Kanadischer Dollar</translation>
    </message>
    <message>
        <source>Australian Dollar</source>
        <translation>Australischer Dollar</translation>
    </message>
    <message>
        <source>Americas</source>
        <translation>Amerika</translation>
    </message>
    <message>
        <source>Europe</source>
        <translation>Europa</translation>
    </message>
    <message>
        <source>Canada</source>
        <translation>Kanada</translation>
    </message>
    <message>
        <source>Australia</source>
        <translation>Australien</translation>
    </message>
    <message>
        <source>United Kingdom</source>
        <translation>Vereinigtes Königreich</translation>
    </message>
    <message>
        <source>Japan</source>
        <translation>Japan</translation>
    </message>
    <message>
        <source>Rest of the World</source>
        <translation>Übrige Welt</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
</context>
<context>
    <name>MDMoneyView</name>
    <message>
        <source>Choose the dates, the grouping and the application</source>
        <translation>Zeitraum, Gruppierung und Anwendung wählen</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>Regions</source>
        <translation>Regionen</translation>
    </message>
    <message>
        <source>Currencies</source>
        <translation>Währungen</translation>
    </message>
    <message>
        <source>Without Canada and Mexico</source>
        <translation>Ohne Kanada und Mexiko</translation>
    </message>
    <message>
        <source>European Union</source>
        <translation>Europäische Union</translation>
    </message>
    <message>
        <source>Every other storefront</source>
        <translation>Alle übrigen Länder-Stores</translation>
    </message>
    <message>
        <source>All regions</source>
        <translation>Alle Regionen</translation>
    </message>
    <message>
        <source>Revenue by region, in your display currency</source>
        <translation>Umsatz nach Region, in Ihrer Anzeigewährung</translation>
    </message>
    <message>
        <source>Revenue by the currency it was earned in</source>
        <translation>Umsatz nach der Währung, in der er erzielt wurde</translation>
    </message>
</context>
<context>
    <name>MDOutline</name>
    <message>
        <source>SUMMARY</source>
        <translation>ZUSAMMENFASSUNG</translation>
    </message>
    <message>
        <source>APPLICATIONS</source>
        <translation>ANWENDUNGEN</translation>
    </message>
    <message>
        <source>PURCHASES</source>
        <translation>IN-APP-KÄUFE</translation>
    </message>
    <message>
        <source>SUBSCRIPTIONS</source>
        <translation>ABONNEMENTS</translation>
    </message>
    <message>
        <source>REVIEWS &amp; RATINGS</source>
        <translation>REZENSIONEN &amp; BEWERTUNGEN</translation>
    </message>
    <message>
        <source>RANKS</source>
        <translation>PLATZIERUNGEN</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Geography</source>
        <translation>Geografie</translation>
    </message>
    <message>
        <source>Money</source>
        <translation>Finanzen</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleich</translation>
    </message>
</context>
<context>
    <name>MDPeriodGrouping</name>
    <message>
        <source>week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Tag</translation>
    </message>
</context>
<context>
    <name>MDPlaceholderController</name>
    <message>
        <source>This view is not available yet.</source>
        <translation>Diese Ansicht ist noch nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>MDPrefsController</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Accounts</source>
        <translation>Konten</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Ranks</source>
        <translation>Platzierungen</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Last check: %1 at %2</source>
        <translation>Letzte Prüfung: %1 um %2</translation>
    </message>
    <message>
        <source>Last check: Never</source>
        <translation>Letzte Prüfung: nie</translation>
    </message>
    <message>
        <source>Last check status: %1</source>
        <translation>Status der letzten Prüfung: %1</translation>
    </message>
    <message>
        <source>Last check status: Unknown</source>
        <translation>Status der letzten Prüfung: unbekannt</translation>
    </message>
    <message>
        <source>Last update: %1 at %2</source>
        <translation>Letzte Aktualisierung: %1 um %2</translation>
    </message>
    <message>
        <source>Last update: Never</source>
        <translation>Letzte Aktualisierung: nie</translation>
    </message>
    <message>
        <source>Last update status: %1</source>
        <translation>Status der letzten Aktualisierung: %1</translation>
    </message>
    <message>
        <source>Last update status: Unknown</source>
        <translation>Status der letzten Aktualisierung: unbekannt</translation>
    </message>
    <message>
        <source>Last reviews update: Never</source>
        <translation>Letzte Aktualisierung der Rezensionen: nie</translation>
    </message>
    <message>
        <source>Preferences — %1</source>
        <translation>Einstellungen — %1</translation>
    </message>
    <message>
        <source>Display &amp;currency:</source>
        <translation>&amp;Anzeigewährung:</translation>
    </message>
    <message>
        <source>Other…</source>
        <translation>Andere …</translation>
    </message>
    <message>
        <source>Save &amp;reports in:</source>
        <translation>&amp;Berichte speichern in:</translation>
    </message>
    <message>
        <source>Dropbox</source>
        <translation>Dropbox</translation>
    </message>
    <message>
        <source>C&amp;hoose…</source>
        <translation>Aus&amp;wählen…</translation>
    </message>
    <message>
        <source>Choose the Sync Folder</source>
        <translation>Abgleichsordner auswählen</translation>
    </message>
    <message>
        <source>Use &amp;Dropbox</source>
        <translation>&amp;Dropbox verwenden</translation>
    </message>
    <message>
        <source>Forget the folder and sync through Dropbox</source>
        <translation>Den Ordner vergessen und über Dropbox abgleichen</translation>
    </message>
    <message>
        <source>&amp;Sync folder:</source>
        <translation>Abgleichs&amp;ordner:</translation>
    </message>
    <message>
        <source>The database is kept in step between your machines through this folder (for example one that a file-sharing service keeps in step). With no folder chosen, Dropbox is used: link it below.</source>
        <translation>Über diesen Ordner wird die Datenbank zwischen Ihren Rechnern abgeglichen (zum Beispiel einen, den ein Dateifreigabedienst synchron hält). Ist kein Ordner gewählt, wird Dropbox verwendet: Verbinden Sie es unten.</translation>
    </message>
    <message>
        <source>Download reports when Mardel &amp;starts</source>
        <translation>Berichte beim &amp;Start von Mardel herunterladen</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Every hour</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Every 2 hours</source>
        <translation>Alle 2 Stunden</translation>
    </message>
    <message>
        <source>Every 6 hours</source>
        <translation>Alle 6 Stunden</translation>
    </message>
    <message>
        <source>&amp;Check for new reports:</source>
        <translation>&amp;Neue Berichte abrufen:</translation>
    </message>
    <message>
        <source>Download while Mardel is &amp;closed</source>
        <translation>Auch bei &amp;geschlossenem Mardel herunterladen</translation>
    </message>
    <message>
        <source>Last download</source>
        <translation>Letzter Download</translation>
    </message>
    <message>
        <source>Update ranks when Mardel &amp;starts</source>
        <translation>Platzierungen beim &amp;Start von Mardel aktualisieren</translation>
    </message>
    <message>
        <source>Every 12 hours</source>
        <translation>Alle 12 Stunden</translation>
    </message>
    <message>
        <source>Every 24 hours</source>
        <translation>Alle 24 Stunden</translation>
    </message>
    <message>
        <source>&amp;Update ranks:</source>
        <translation>Platzierungen &amp;aktualisieren:</translation>
    </message>
    <message>
        <source>C&amp;harts to search:</source>
        <translation>&amp;Charts durchsuchen:</translation>
    </message>
    <message>
        <source>In the s&amp;torefronts:</source>
        <translation>In den Länder-S&amp;tores:</translation>
    </message>
    <message>
        <source>Last update</source>
        <translation>Letzte Aktualisierung</translation>
    </message>
    <message>
        <source>Download reviews and ratings &amp;of:</source>
        <translation>Rezensionen und Bewertungen &amp;laden für:</translation>
    </message>
    <message>
        <source>Mardel %1</source>
        <translation>Mardel %1</translation>
    </message>
    <message>
        <source>On Linux, Mardel does not update itself: new versions come through your system&apos;s package manager, together with your other software.</source>
        <translation>Unter Linux aktualisiert sich Mardel nicht selbst: Neue Versionen kommen zusammen mit Ihrer übrigen Software über die Paketverwaltung Ihres Systems.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>A timer of your desktop session runs the downloads that are due by the periods above, also when this window is closed.</source>
        <translation>Ein Zeitgeber Ihrer Sitzung führt die nach den obigen Zeiträumen fälligen Downloads aus, auch wenn dieses Fenster geschlossen ist.</translation>
    </message>
    <message>
        <source>The download timer could not be changed.</source>
        <translation>Der Zeitgeber für Downloads konnte nicht geändert werden.</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Legacy</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Store &amp;service:</source>
        <translation>Store-&amp;Dienst:</translation>
    </message>
    <message>
        <source>Current: reviews through the App Store Connect API for the applications of your API key accounts, from the public reviews feed for the others; ratings and ranks from the public lookup and chart services. Legacy: the store&apos;s old review and chart pages.</source>
        <translation>Aktuell: Rezensionen über die App Store Connect API für die Anwendungen Ihrer API-Schlüssel-Konten, aus dem öffentlichen Rezensions-Feed für die übrigen; Bewertungen und Ranglisten aus den öffentlichen Such- und Charts-Diensten. Alt: die früheren Rezensions- und Charts-Seiten des Stores.</translation>
    </message>
</context>
<context>
    <name>MDProgressPanel</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MDRankDetailsController</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Änderung</translation>
    </message>
</context>
<context>
    <name>MDRankParser</name>
    <message>
        <source>Ranks checked successfully</source>
        <translation>Platzierungen erfolgreich geprüft</translation>
    </message>
</context>
<context>
    <name>MDRanksController</name>
    <message>
        <source>Choose the chart and the dates</source>
        <translation>Chart und Zeitraum wählen</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>No Ranks Yet</source>
        <translation>Noch keine Platzierungen</translation>
    </message>
    <message>
        <source>This application has not been seen in any of the charts you follow.
Choose charts in Preferences and update the ranks.</source>
        <translation>Diese Anwendung ist in keinem der Charts aufgetaucht, denen Sie folgen.
Wählen Sie in den Einstellungen Charts aus und aktualisieren Sie die Platzierungen.</translation>
    </message>
</context>
<context>
    <name>MDRanksFilterController</name>
    <message>
        <source>No charts</source>
        <translation>Keine Charts</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
</context>
<context>
    <name>MDRatingsController</name>
    <message>
        <source>Store</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Durchschnitt</translation>
    </message>
    <message>
        <source>1 Star</source>
        <translation>1 Stern</translation>
    </message>
    <message>
        <source>The store gives the average and the number of ratings, not the count of each star rating.</source>
        <translation>Der Store nennt den Durchschnitt und die Zahl der Bewertungen, nicht die Zahl je Sternebewertung.</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>%1 Stars</source>
        <translation>%1 Sterne</translation>
    </message>
</context>
<context>
    <name>MDReplyDialog</name>
    <message>
        <source>Edit Reply</source>
        <translation>Antwort bearbeiten</translation>
    </message>
    <message>
        <source>Reply to Review</source>
        <translation>Auf Rezension antworten</translation>
    </message>
    <message>
        <source>Your &amp;reply, shown under the review on the App Store once Apple has reviewed it:</source>
        <translation>Ihre &amp;Antwort, die nach Prüfung durch Apple unter der Rezension im App Store erscheint:</translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation>&amp;Senden</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Wird gesendet …</translation>
    </message>
    <message numerus="yes">
        <source>%n character(s)</source>
        <translation>
            <numerusform>%n Zeichen</numerusform>
            <numerusform>%n Zeichen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MDReportDownloader</name>
    <message>
        <source>All reports already downloaded</source>
        <translation>Alle Berichte sind bereits heruntergeladen</translation>
    </message>
    <message>
        <source>Signing as %1</source>
        <translation>Anmeldung als %1</translation>
    </message>
    <message>
        <source>Checking report for %1</source>
        <translation>Bericht für %1 wird geprüft</translation>
    </message>
    <message>
        <source>Report not available</source>
        <translation>Bericht nicht verfügbar</translation>
    </message>
    <message>
        <source>Downloading report</source>
        <translation>Bericht wird heruntergeladen</translation>
    </message>
    <message>
        <source>Importing report</source>
        <translation>Bericht wird importiert</translation>
    </message>
</context>
<context>
    <name>MDReviewParser</name>
    <message>
        <source>You have new review</source>
        <translation>Sie haben eine neue Rezension</translation>
    </message>
    <message>
        <source>You have %1 new reviews</source>
        <translation>Sie haben %1 neue Rezensionen</translation>
    </message>
    <message>
        <source>No new reviews</source>
        <translation>Keine neuen Rezensionen</translation>
    </message>
</context>
<context>
    <name>MDReviewsAndRatingsController</name>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Ratings</source>
        <translation>Bewertungen</translation>
    </message>
</context>
<context>
    <name>MDReviewsController</name>
    <message>
        <source>Unread</source>
        <translation>Ungelesen</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Gelesen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Spitzname</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Store</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>Reply…</source>
        <translation>Antworten …</translation>
    </message>
    <message>
        <source>Edit Reply…</source>
        <translation>Antwort bearbeiten …</translation>
    </message>
    <message>
        <source>Delete Reply</source>
        <translation>Antwort löschen</translation>
    </message>
    <message>
        <source>Only reviews read through an App Store Connect API key account can be answered.</source>
        <translation>Nur Rezensionen, die über ein Konto mit App-Store-Connect-API-Schlüssel gelesen wurden, können beantwortet werden.</translation>
    </message>
    <message>
        <source>Delete your reply to “%1”? It is removed from the App Store.</source>
        <translation>Ihre Antwort auf „%1“ löschen? Sie wird aus dem App Store entfernt.</translation>
    </message>
    <message numerus="yes">
        <source>%n star(s)</source>
        <translation>
            <numerusform>%n Stern</numerusform>
            <numerusform>%n Sterne</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MDSchedule</name>
    <message>
        <source>No systemd user instance is running in this session, so downloads cannot be scheduled while Mardel is closed.</source>
        <translation>In dieser Sitzung läuft keine systemd-Benutzerinstanz, daher können Downloads bei geschlossenem Mardel nicht geplant werden.</translation>
    </message>
</context>
<context>
    <name>MDSelectionController</name>
    <message>
        <source>Store</source>
        <translation>Store</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Storefront</source>
        <translation>Länder-Store</translation>
    </message>
    <message>
        <source>Reviews From</source>
        <translation>Rezensionen aus</translation>
    </message>
</context>
<context>
    <name>MDSingleInstance</name>
    <message>
        <source>Another start of Mardel holds %1.</source>
        <translation>Eine andere Instanz von Mardel belegt %1.</translation>
    </message>
    <message>
        <source>The socket %1 belongs to another user.</source>
        <translation>Der Socket %1 gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>Mardel is already running but did not answer.</source>
        <translation>Mardel läuft bereits, hat aber nicht geantwortet.</translation>
    </message>
    <message>
        <source>Cannot listen on %1: %2</source>
        <translation>Auf %1 kann nicht gelauscht werden: %2</translation>
    </message>
</context>
<context>
    <name>MDStatusText</name>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>Ratings</source>
        <translation>Bewertungen</translation>
    </message>
    <message>
        <source>All reports downloaded</source>
        <translation>Alle Berichte heruntergeladen</translation>
    </message>
    <message>
        <source>Report not available</source>
        <translation>Bericht nicht verfügbar</translation>
    </message>
    <message>
        <source>Report for %1 not available</source>
        <translation>Bericht für %1 nicht verfügbar</translation>
    </message>
    <message>
        <source>Report for %1 downloaded</source>
        <translation>Bericht für %1 heruntergeladen</translation>
    </message>
    <message>
        <source>Invalid report received: the answer names no file</source>
        <translation>Ungültiger Bericht empfangen: Die Antwort nennt keine Datei</translation>
    </message>
    <message>
        <source>Invalid report received: unusable file name</source>
        <translation>Ungültiger Bericht empfangen: unbrauchbarer Dateiname</translation>
    </message>
    <message>
        <source>Invalid report received: the report is not gzip data</source>
        <translation>Ungültiger Bericht empfangen: Der Bericht ist keine gzip-Datei</translation>
    </message>
    <message>
        <source>The report could not be saved to %1: %2</source>
        <translation>Der Bericht konnte nicht unter %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>the download folder does not exist</source>
        <translation>Der Download-Ordner existiert nicht</translation>
    </message>
    <message>
        <source>Daily reports are available only for past 14 days, please enter a date within past 14 days.</source>
        <translation>Tägliche Berichte gibt es nur für die letzten 14 Tage; geben Sie ein Datum innerhalb der letzten 14 Tage an.</translation>
    </message>
    <message>
        <source>There are no reports available to download for this selection.</source>
        <translation>Für diese Auswahl stehen keine Berichte zum Herunterladen bereit.</translation>
    </message>
    <message>
        <source>The stored key of %1 is not usable: %2.</source>
        <translation>Der gespeicherte Schlüssel von %1 ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>The stored key of %1 could not sign the request.</source>
        <translation>Der gespeicherte Schlüssel von %1 konnte die Anfrage nicht signieren.</translation>
    </message>
    <message>
        <source>No private key of %1 is in the keyring: add the account again with its .p8 file.</source>
        <translation>Im Schlüsselbund liegt kein privater Schlüssel von %1: Fügen Sie das Konto mit seiner .p8-Datei erneut hinzu.</translation>
    </message>
    <message>
        <source>The App Store Connect API at %1 answered HTTP 404 without an error list: check the address (MARDEL_ASC_API_URL).</source>
        <translation>Die App-Store-Connect-API unter %1 antwortete mit HTTP 404 ohne Fehlerliste: Prüfen Sie die Adresse (MARDEL_ASC_API_URL).</translation>
    </message>
    <message>
        <source>App Store Connect did not accept %1 (HTTP 401): check the issuer ID and the key ID, that the key has not been revoked, and that this computer&apos;s clock is right.</source>
        <translation>App Store Connect hat %1 nicht angenommen (HTTP 401): Prüfen Sie die Aussteller-ID und die Schlüssel-ID, ob der Schlüssel widerrufen wurde und ob die Uhr dieses Computers richtig geht.</translation>
    </message>
    <message>
        <source>App Store Connect refused the sales reports to %1 (HTTP 403): check that the key has the Sales or Finance role and that the vendor number is right.</source>
        <translation>App Store Connect hat %1 die Verkaufsberichte verweigert (HTTP 403): Prüfen Sie, ob der Schlüssel die Rolle „Sales“ oder „Finance“ hat und die Anbieternummer stimmt.</translation>
    </message>
    <message>
        <source>App Store Connect answered HTTP %1 for %2</source>
        <translation>App Store Connect antwortete für %2 mit HTTP %1</translation>
    </message>
    <message>
        <source>App Store Connect answered HTTP %1 for %2: %3</source>
        <translation>App Store Connect antwortete für %2 mit HTTP %1: %3</translation>
    </message>
    <message>
        <source>App Store Connect keeps answering &quot;too many requests&quot; for %1; try again later.</source>
        <translation>App Store Connect antwortet für %1 weiterhin „zu viele Anfragen“; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>App Store Connect answered HTTP %1 for the %2 of %3; it was not downloaded.</source>
        <translation>App Store Connect antwortete für den %2 von %3 mit HTTP %1; er wurde nicht heruntergeladen.</translation>
    </message>
    <message>
        <source>App Store Connect answered HTTP %1 for the %2 of %3: %4</source>
        <translation>App Store Connect antwortete für den %2 von %3 mit HTTP %1: %4</translation>
    </message>
    <message>
        <source>Invalid %1 received for %2: the report is not gzip data</source>
        <translation>Ungültiger %1 für %2 empfangen: Der Bericht ist keine gzip-Datei</translation>
    </message>
    <message>
        <source>The %1 for %2 was not imported: %3</source>
        <translation>Der %1 für %2 wurde nicht importiert: %3</translation>
    </message>
    <message>
        <source>App Store Connect no longer serves the %1 in version %2, which this Mardel reads (&quot;%3&quot;). Update Mardel to download it; sales reports are not affected.</source>
        <translation>App Store Connect liefert den %1 nicht mehr in Version %2, die dieses Mardel liest („%3“). Aktualisieren Sie Mardel, um ihn herunterzuladen; Verkaufsberichte sind nicht betroffen.</translation>
    </message>
    <message>
        <source>subscription report</source>
        <translation>Abonnementbericht</translation>
    </message>
    <message>
        <source>subscription event report</source>
        <translation>Abonnement-Ereignisbericht</translation>
    </message>
    <message>
        <source>Subscription report</source>
        <translation>Abonnementbericht</translation>
    </message>
    <message>
        <source>Subscription event report</source>
        <translation>Abonnement-Ereignisbericht</translation>
    </message>
    <message>
        <source>Checking %1 for %2</source>
        <translation>%1 für %2 wird geprüft</translation>
    </message>
    <message>
        <source>%1 for %2 not available</source>
        <translation>%1 für %2 nicht verfügbar</translation>
    </message>
    <message>
        <source>%1 for %2 downloaded</source>
        <translation>%1 für %2 heruntergeladen</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>%1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Importing %1</source>
        <translation>%1 wird importiert</translation>
    </message>
    <message>
        <source>not a PKCS#8 private key in PEM form (a .p8 file begins with &quot;-----BEGIN PRIVATE KEY-----&quot;)</source>
        <translation>kein privater PKCS#8-Schlüssel im PEM-Format (eine .p8-Datei beginnt mit „-----BEGIN PRIVATE KEY-----“)</translation>
    </message>
    <message>
        <source>the private key cannot be read (damaged or encrypted)</source>
        <translation>Der private Schlüssel kann nicht gelesen werden (beschädigt oder verschlüsselt)</translation>
    </message>
    <message>
        <source>the key is not an elliptic-curve key on P-256</source>
        <translation>Der Schlüssel ist kein Schlüssel auf der elliptischen Kurve P-256</translation>
    </message>
    <message>
        <source>The file is a subscription report, not a sales report</source>
        <translation>Die Datei ist ein Abonnementbericht, kein Verkaufsbericht</translation>
    </message>
    <message>
        <source>The report could not be imported, nothing was changed: %1</source>
        <translation>Der Bericht konnte nicht importiert werden, nichts wurde geändert: %1</translation>
    </message>
    <message>
        <source>Cannot read the file: it is not a regular file</source>
        <translation>Die Datei kann nicht gelesen werden: Sie ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot read the file: %1</source>
        <translation>Die Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The file is too large to be a daily sales report</source>
        <translation>Die Datei ist zu groß für einen täglichen Verkaufsbericht</translation>
    </message>
    <message>
        <source>The file is gzip-compressed but damaged, cut short or too large</source>
        <translation>Die Datei ist gzip-komprimiert, aber beschädigt, abgeschnitten oder zu groß</translation>
    </message>
    <message>
        <source>The file is not UTF-8 text</source>
        <translation>Die Datei ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>The report&apos;s dates cannot be read; nothing was imported</source>
        <translation>Die Daten des Berichts können nicht gelesen werden; nichts wurde importiert</translation>
    </message>
    <message>
        <source>The report is dated %1, before the store&apos;s first reports (July 2008); nothing was imported</source>
        <translation>Der Bericht ist auf %1 datiert, vor den ersten Berichten des Stores (Juli 2008); nichts wurde importiert</translation>
    </message>
    <message>
        <source>The report is dated %1, after tomorrow; nothing was imported</source>
        <translation>Der Bericht ist auf %1 datiert, nach morgen; nichts wurde importiert</translation>
    </message>
    <message>
        <source>The file is not a subscription report.</source>
        <translation>Die Datei ist kein Abonnementbericht.</translation>
    </message>
    <message>
        <source>This is a subscriber report (one row per subscriber), which Mardel does not import; import the subscription and subscription event reports instead.</source>
        <translation>Dies ist ein Abonnentenbericht (eine Zeile je Abonnent), den Mardel nicht importiert; importieren Sie stattdessen die Abonnement- und Abonnement-Ereignisberichte.</translation>
    </message>
    <message>
        <source>The subscription event report holds no event, and its file name does not give its day.</source>
        <translation>Der Abonnement-Ereignisbericht enthält kein Ereignis, und sein Dateiname nennt seinen Tag nicht.</translation>
    </message>
    <message>
        <source>The day of this subscription report cannot be told: the report has no date column, and its file name is not the one the service gives it (Subscription_&lt;vendor&gt;_&lt;yyyymmdd&gt;.txt).</source>
        <translation>Der Tag dieses Abonnementberichts lässt sich nicht bestimmen: Der Bericht hat keine Datumsspalte, und sein Dateiname ist nicht der, den der Dienst ihm gibt (Subscription_&lt;vendor&gt;_&lt;yyyymmdd&gt;.txt).</translation>
    </message>
    <message>
        <source>The revenue could not be converted: %1</source>
        <translation>Der Umsatz konnte nicht umgerechnet werden: %1</translation>
    </message>
    <message>
        <source>The exchange rates could not be downloaded: %1</source>
        <translation>Die Wechselkurse konnten nicht heruntergeladen werden: %1</translation>
    </message>
    <message>
        <source>The exchange rates could not be downloaded: the server answered HTTP %1</source>
        <translation>Die Wechselkurse konnten nicht heruntergeladen werden: Der Server antwortete mit HTTP %1</translation>
    </message>
    <message>
        <source>The exchange rates could not be read: %1</source>
        <translation>Die Wechselkurse konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The exchange rates could not be saved to %1: %2</source>
        <translation>Die Wechselkurse konnten nicht unter %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The HTTP library could not be started.</source>
        <translation>Die HTTP-Bibliothek konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The request was canceled.</source>
        <translation>Die Anfrage wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MB.</source>
        <translation>Die Antwort ist größer als %1 MB.</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>zu viele Anfragen</translation>
    </message>
    <message>
        <source>no chart in the answer</source>
        <translation>kein Chart in der Antwort</translation>
    </message>
    <message>
        <source>HTTP status %1</source>
        <translation>HTTP-Status %1</translation>
    </message>
    <message>
        <source>%1: HTTP status %2</source>
        <translation>%1: HTTP-Status %2</translation>
    </message>
    <message>
        <source>%1: too many requests (HTTP %2)</source>
        <translation>%1: zu viele Anfragen (HTTP %2)</translation>
    </message>
    <message>
        <source>%1: the answer is not a JSON object</source>
        <translation>%1: Die Antwort ist kein JSON-Objekt</translation>
    </message>
    <message>
        <source>%1: the storefront has no country code</source>
        <translation>%1: Der Länder-Store hat keinen Ländercode</translation>
    </message>
    <message>
        <source>%1: the lookup answer is not readable</source>
        <translation>%1: Die Antwort der Abfrage ist nicht lesbar</translation>
    </message>
    <message>
        <source>%1: the state of a reply could not be read (HTTP %2)</source>
        <translation>%1: Der Stand einer Antwort konnte nicht gelesen werden (HTTP %2)</translation>
    </message>
    <message>
        <source>%1: App Store Connect answered too many requests (HTTP %2)</source>
        <translation>%1: App Store Connect antwortete „zu viele Anfragen“ (HTTP %2)</translation>
    </message>
    <message>
        <source>%1: App Store Connect answered HTTP %2</source>
        <translation>%1: App Store Connect antwortete mit HTTP %2</translation>
    </message>
    <message>
        <source>%1: App Store Connect answered HTTP %2: %3</source>
        <translation>%1: App Store Connect antwortete mit HTTP %2: %3</translation>
    </message>
    <message>
        <source>%1: App Store Connect&apos;s answer is not a list of reviews</source>
        <translation>%1: Die Antwort von App Store Connect ist keine Liste von Rezensionen</translation>
    </message>
    <message>
        <source>%1: App Store Connect named a next page at another address</source>
        <translation>%1: App Store Connect nannte eine nächste Seite unter einer anderen Adresse</translation>
    </message>
    <message>
        <source>Reviews updated successfully</source>
        <translation>Rezensionen erfolgreich aktualisiert</translation>
    </message>
    <message>
        <source>Ratings updated successfully</source>
        <translation>Bewertungen erfolgreich aktualisiert</translation>
    </message>
    <message>
        <source>Ranks checked successfully</source>
        <translation>Platzierungen erfolgreich geprüft</translation>
    </message>
    <message>
        <source>Reviews not updated: every request failed (%1)</source>
        <translation>Rezensionen nicht aktualisiert: Jede Anfrage ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>Reviews updated with %1 of %2 requests failing (%3)</source>
        <translation>Rezensionen aktualisiert, %1 von %2 Anfragen fehlgeschlagen (%3)</translation>
    </message>
    <message>
        <source>%1 not updated: every request failed (%2)</source>
        <translation>%1 nicht aktualisiert: Jede Anfrage ist fehlgeschlagen (%2)</translation>
    </message>
    <message>
        <source>%1 updated with %2 of %3 requests failing (%4)</source>
        <translation>%1 aktualisiert, %2 von %3 Anfragen fehlgeschlagen (%4)</translation>
    </message>
    <message>
        <source>%1 updated with %2 of %3 requests failing, %4 of them with &quot;too many requests&quot; (%5)</source>
        <translation>%1 aktualisiert, %2 von %3 Anfragen fehlgeschlagen, davon %4 mit „zu viele Anfragen“ (%5)</translation>
    </message>
    <message>
        <source>Ranks not checked: every request failed (%1)</source>
        <translation>Platzierungen nicht geprüft: Jede Anfrage ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>Ranks checked with %1 of %2 requests failing (%3)</source>
        <translation>Platzierungen geprüft, %1 von %2 Anfragen fehlgeschlagen (%3)</translation>
    </message>
    <message>
        <source>Ranks checked with %1 of %2 charts failing (%3)</source>
        <translation>Platzierungen geprüft, %1 von %2 Charts fehlgeschlagen (%3)</translation>
    </message>
    <message>
        <source>Ranks checked with %1 of %2 requests failing, %3 &quot;too many requests&quot; answers (%4)</source>
        <translation>Platzierungen geprüft, %1 von %2 Anfragen fehlgeschlagen, %3 Antworten „zu viele Anfragen“ (%4)</translation>
    </message>
    <message>
        <source>Ranks checked with %1 of %2 charts failing, %3 &quot;too many requests&quot; answers (%4)</source>
        <translation>Platzierungen geprüft, %1 von %2 Charts fehlgeschlagen, %3 Antworten „zu viele Anfragen“ (%4)</translation>
    </message>
    <message>
        <source>The reviews of %1 could not be stored: %2</source>
        <translation>Die Rezensionen von %1 konnten nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The reply of a review of %1 could not be stored: %2</source>
        <translation>Die Antwort auf eine Rezension von %1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The ratings could not be stored: %1</source>
        <translation>Die Bewertungen konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The ranks of %1 could not be stored: %2</source>
        <translation>Die Platzierungen von %1 konnten nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The review is not in the database.</source>
        <translation>Die Rezension ist nicht in der Datenbank.</translation>
    </message>
    <message>
        <source>Only reviews read through the App Store Connect API can be replied to; this one came from the public reviews feed.</source>
        <translation>Nur auf Rezensionen, die über die App-Store-Connect-API gelesen wurden, kann geantwortet werden; diese stammt aus dem öffentlichen Rezensions-Feed.</translation>
    </message>
    <message>
        <source>No App Store Connect API key account reads the reviews of %1.</source>
        <translation>Kein App-Store-Connect-API-Schlüsselkonto liest die Rezensionen von %1.</translation>
    </message>
    <message>
        <source>The reply is empty; nothing was sent.</source>
        <translation>Die Antwort ist leer; nichts wurde gesendet.</translation>
    </message>
    <message>
        <source>The review has no reply to delete.</source>
        <translation>Die Rezension hat keine Antwort, die gelöscht werden könnte.</translation>
    </message>
    <message>
        <source>The reply could not be found at App Store Connect; nothing was changed.</source>
        <translation>Die Antwort wurde bei App Store Connect nicht gefunden; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Canceled; nothing was changed.</source>
        <translation>Abgebrochen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>App Store Connect answered &quot;too many requests&quot;; nothing was changed. Try again later.</source>
        <translation>App Store Connect antwortete „zu viele Anfragen“; nichts wurde geändert. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>App Store Connect refused the reply (HTTP %1).</source>
        <translation>App Store Connect hat die Antwort abgelehnt (HTTP %1).</translation>
    </message>
    <message>
        <source>App Store Connect refused the reply (HTTP %1): %2</source>
        <translation>App Store Connect hat die Antwort abgelehnt (HTTP %1): %2</translation>
    </message>
    <message>
        <source>App Store Connect took the change, but it could not be stored here: %1</source>
        <translation>App Store Connect hat die Änderung übernommen, sie konnte hier aber nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Reply sent; App Store Connect publishes it after review.</source>
        <translation>Antwort gesendet; App Store Connect veröffentlicht sie nach der Prüfung.</translation>
    </message>
    <message>
        <source>Reply deleted.</source>
        <translation>Antwort gelöscht.</translation>
    </message>
    <message>
        <source>Sending the reply</source>
        <translation>Die Antwort wird gesendet</translation>
    </message>
    <message>
        <source>Deleting the reply</source>
        <translation>Die Antwort wird gelöscht</translation>
    </message>
    <message>
        <source>Another account already has the Apple ID %1. Each account needs an Apple ID of its own; nothing was changed.</source>
        <translation>Ein anderes Konto hat bereits die Apple-ID %1. Jedes Konto braucht eine eigene Apple-ID; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The issuer ID must be letters, digits and dashes (as App Store Connect shows it).</source>
        <translation>Die Aussteller-ID besteht aus Buchstaben, Ziffern und Bindestrichen (wie App Store Connect sie zeigt).</translation>
    </message>
    <message>
        <source>The key ID must be letters and digits (as App Store Connect shows it).</source>
        <translation>Die Schlüssel-ID besteht aus Buchstaben und Ziffern (wie App Store Connect sie zeigt).</translation>
    </message>
    <message>
        <source>The vendor number must be letters and digits.</source>
        <translation>Die Anbieternummer besteht aus Buchstaben und Ziffern.</translation>
    </message>
    <message>
        <source>The key file is not usable: %1.</source>
        <translation>Die Schlüsseldatei ist nicht verwendbar: %1.</translation>
    </message>
    <message>
        <source>Keys cannot be stored on this desktop: no keyring service answers.</source>
        <translation>Schlüssel können in dieser Arbeitsumgebung nicht gespeichert werden: Kein Schlüsselbunddienst antwortet.</translation>
    </message>
    <message>
        <source>The key could not be prepared for storing.</source>
        <translation>Der Schlüssel konnte nicht zum Speichern vorbereitet werden.</translation>
    </message>
    <message>
        <source>The key could not be stored in the keyring: %1</source>
        <translation>Der Schlüssel konnte nicht im Schlüsselbund gespeichert werden: %1</translation>
    </message>
    <message>
        <source>No API key account with the key ID %1</source>
        <translation>Kein API-Schlüsselkonto mit der Schlüssel-ID %1</translation>
    </message>
    <message>
        <source>The keyring did not answer in time. It may be locked and waiting for its password.</source>
        <translation>Der Schlüsselbund hat nicht rechtzeitig geantwortet. Er ist vielleicht gesperrt und wartet auf sein Passwort.</translation>
    </message>
    <message>
        <source>The keyring refused the request.</source>
        <translation>Der Schlüsselbund hat die Anfrage abgelehnt.</translation>
    </message>
    <message>
        <source>The keyring is locked. Unlock it and try again.</source>
        <translation>Der Schlüsselbund ist gesperrt. Entsperren Sie ihn und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The keyring reported an error: %1</source>
        <translation>Der Schlüsselbund meldete einen Fehler: %1</translation>
    </message>
    <message>
        <source>There is no stored password to change.</source>
        <translation>Es gibt kein gespeichertes Passwort, das geändert werden könnte.</translation>
    </message>
    <message>
        <source>The database is not open.</source>
        <translation>Die Datenbank ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The database cannot be opened.</source>
        <translation>Die Datenbank kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>A write transaction is open on this thread.</source>
        <translation>In diesem Thread ist eine Schreibtransaktion offen.</translation>
    </message>
    <message>
        <source>A write transaction is already open on this thread.</source>
        <translation>In diesem Thread ist bereits eine Schreibtransaktion offen.</translation>
    </message>
    <message>
        <source>Another write is in progress.</source>
        <translation>Ein anderer Schreibvorgang läuft.</translation>
    </message>
    <message>
        <source>The figures could not be computed: %1</source>
        <translation>Die Zahlen konnten nicht berechnet werden: %1</translation>
    </message>
    <message>
        <source>The database %1 is locked by another program (another Mardel or mardel-cli may be writing to it). Nothing was changed. Close the other program and try again.</source>
        <translation>Die Datenbank %1 ist von einem anderen Programm gesperrt (vielleicht schreibt ein anderes Mardel oder mardel-cli hinein). Nichts wurde geändert. Schließen Sie das andere Programm und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file %1 is not a Mardel database or is damaged (%2). It was left as it is. Move it away to start with a new database, or put back a copy from the &quot;Backup&quot; folder beside it.</source>
        <translation>Die Datei %1 ist keine Mardel-Datenbank oder beschädigt (%2). Sie wurde unverändert gelassen. Verschieben Sie sie, um mit einer neuen Datenbank zu beginnen, oder legen Sie eine Kopie aus dem Ordner „Backup“ daneben zurück.</translation>
    </message>
    <message>
        <source>The database %1 cannot be read (%2). It was left as it is.</source>
        <translation>Die Datenbank %1 kann nicht gelesen werden (%2). Sie wurde unverändert gelassen.</translation>
    </message>
    <message>
        <source>The database %1 cannot be opened.</source>
        <translation>Die Datenbank %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The database %1 was written by a release older than 1.3.9 and must be converted, but no backup of it could be made in the &quot;Backup&quot; folder. It was left as it is.</source>
        <translation>Die Datenbank %1 wurde von einer Version vor 1.3.9 geschrieben und muss umgewandelt werden, aber im Ordner „Backup“ konnte keine Sicherung von ihr angelegt werden. Sie wurde unverändert gelassen.</translation>
    </message>
    <message>
        <source>The database %1 was written by a release older than 1.3.9 and could not be converted: %2. It was left as it is.</source>
        <translation>Die Datenbank %1 wurde von einer Version vor 1.3.9 geschrieben und konnte nicht umgewandelt werden: %2. Sie wurde unverändert gelassen.</translation>
    </message>
    <message>
        <source>The database %1 could not be brought up to date (step %2): %3</source>
        <translation>Die Datenbank %1 konnte nicht auf den neuesten Stand gebracht werden (Schritt %2): %3</translation>
    </message>
    <message>
        <source>Rows that no figure can count were set aside, kept apart in the database: %1.</source>
        <translation>Zeilen, die keine Zahl zählen kann, wurden beiseitegelegt und getrennt in der Datenbank aufbewahrt: %1.</translation>
    </message>
    <message>
        <source>The timer could not be written to %1.</source>
        <translation>Der Timer konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>systemd did not enable the timer: %1</source>
        <translation>systemd hat den Timer nicht aktiviert: %1</translation>
    </message>
    <message>
        <source>Scheduled downloads are on: every hour Mardel downloads what is due.</source>
        <translation>Geplante Downloads sind eingeschaltet: Mardel lädt stündlich herunter, was fällig ist.</translation>
    </message>
    <message>
        <source>Scheduled downloads are off.</source>
        <translation>Geplante Downloads sind ausgeschaltet.</translation>
    </message>
    <message>
        <source>Failed to connect to %1 port %2 after %3 ms: %4</source>
        <translation>Keine Verbindung zu %1 an Port %2 nach %3 ms: %4</translation>
    </message>
    <message>
        <source>Could not resolve host: %1</source>
        <translation>Der Rechnername %1 ließ sich nicht auflösen</translation>
    </message>
    <message>
        <source>Connection timed out after %1 milliseconds</source>
        <translation>Zeitüberschreitung beim Verbinden nach %1 Millisekunden</translation>
    </message>
    <message>
        <source>Resolving timed out after %1 milliseconds</source>
        <translation>Zeitüberschreitung beim Auflösen des Rechnernamens nach %1 Millisekunden</translation>
    </message>
    <message>
        <source>Operation timed out after %1 milliseconds with %2 out of %3 bytes received</source>
        <translation>Zeitüberschreitung nach %1 Millisekunden, %2 von %3 Bytes empfangen</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to server</source>
        <translation>Keine Verbindung zum Server</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>Network is unreachable</source>
        <translation>Netzwerk nicht erreichbar</translation>
    </message>
    <message>
        <source>No route to host</source>
        <translation>Keine Route zum Rechner</translation>
    </message>
</context>
<context>
    <name>MDSubscriptionLinesModel</name>
    <message>
        <source>Leaves out %1 paid subscriptions whose proceeds have no exchange rate</source>
        <translation>Lässt %1 bezahlte Abonnements aus, für deren Erlöse kein Wechselkurs vorliegt</translation>
    </message>
</context>
<context>
    <name>MDSubscriptionsController</name>
    <message>
        <source>No figure for the previous %1 days</source>
        <translation>Kein Wert für die vorherigen %1 Tage</translation>
    </message>
    <message>
        <source>%1 against the previous %2 days</source>
        <translation>%1 gegenüber den vorherigen %2 Tagen</translation>
    </message>
    <message>
        <source>Cancellations by reason: %1</source>
        <translation>Kündigungen nach Grund: %1</translation>
    </message>
    <message>
        <source>MRR</source>
        <translation>MRR</translation>
    </message>
</context>
<context>
    <name>MDSubscriptionsFilterController</name>
    <message>
        <source>All subscriptions</source>
        <translation>Alle Abonnements</translation>
    </message>
    <message>
        <source>%1 · %2 by %3</source>
        <translation>%1 · %2 nach %3</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Group by</source>
        <translation>Gruppieren nach</translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <translation>Abonnements</translation>
    </message>
</context>
<context>
    <name>MDSubscriptionsView</name>
    <message>
        <source>Choose the dates, the grouping and the subscriptions</source>
        <translation>Zeitraum, Gruppierung und Abonnements wählen</translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <translation>Abonnements</translation>
    </message>
    <message>
        <source>MRR</source>
        <translation>MRR</translation>
    </message>
    <message>
        <source>By Subscription</source>
        <translation>Nach Abonnement</translation>
    </message>
    <message>
        <source>By Country</source>
        <translation>Nach Land</translation>
    </message>
</context>
<context>
    <name>MDSummaryInfo</name>
    <message>
        <source>%1 applications, %2 sales, %3</source>
        <translation>%1 Anwendungen, %2 Verkäufe, %3</translation>
    </message>
    <message>
        <source>%1 downloads, %2 sales, %3 updates, %4 refunds, %5</source>
        <translation>%1 Downloads, %2 Verkäufe, %3 Aktualisierungen, %4 Erstattungen, %5</translation>
    </message>
</context>
<context>
    <name>MDSyncCopy</name>
    <message>
        <source>The shared copy is not a readable Mardel database.</source>
        <translation>Die gemeinsame Kopie ist keine lesbare Mardel-Datenbank.</translation>
    </message>
    <message>
        <source>The shared copy is not a Mardel database (&quot;%1&quot; is not a table).</source>
        <translation>Die gemeinsame Kopie ist keine Mardel-Datenbank („%1“ ist keine Tabelle).</translation>
    </message>
    <message>
        <source>The shared copy is not a Mardel database.</source>
        <translation>Die gemeinsame Kopie ist keine Mardel-Datenbank.</translation>
    </message>
    <message>
        <source>The shared copy is not a Mardel database (it has no sales).</source>
        <translation>Die gemeinsame Kopie ist keine Mardel-Datenbank (sie enthält keine Verkäufe).</translation>
    </message>
    <message>
        <source>The shared copy was written by a Mardel older than 1.3.9 and cannot be merged. Open it with this release once to convert it.</source>
        <translation>Die gemeinsame Kopie wurde von einem Mardel älter als 1.3.9 geschrieben und kann nicht zusammengeführt werden. Öffnen Sie sie einmal mit dieser Version, um sie umzuwandeln.</translation>
    </message>
    <message>
        <source>The shared copy was written by Mardel %1, newer than this Mardel %2. Update Mardel on this machine, then sync again.</source>
        <translation>Die gemeinsame Kopie wurde von Mardel %1 geschrieben, das neuer ist als dieses Mardel %2. Aktualisieren Sie Mardel auf diesem Rechner und gleichen Sie dann erneut ab.</translation>
    </message>
    <message>
        <source>The shared copy could not be brought up to date.</source>
        <translation>Die gemeinsame Kopie konnte nicht auf den neuesten Stand gebracht werden.</translation>
    </message>
    <message>
        <source>Part of the shared copy could not be merged (%1); nothing was written back. Sync again.</source>
        <translation>Ein Teil der gemeinsamen Kopie konnte nicht zusammengeführt werden (%1); es wurde nichts zurückgeschrieben. Gleichen Sie erneut ab.</translation>
    </message>
    <message>
        <source>The snapshot cannot be written over the database itself.</source>
        <translation>Der Schnappschuss kann nicht über die Datenbank selbst geschrieben werden.</translation>
    </message>
    <message>
        <source>The local database could not be read.</source>
        <translation>Die lokale Datenbank konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The snapshot file could not be created.</source>
        <translation>Die Schnappschussdatei konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The snapshot of the local database failed: %1</source>
        <translation>Der Schnappschuss der lokalen Datenbank ist fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>MDSyncTransfer</name>
    <message>
        <source>The temporary file could not be written</source>
        <translation>Die temporäre Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The file to upload could not be read</source>
        <translation>Die hochzuladende Datei konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>MDViewTitle</name>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>%1 – %2</source>
        <translation>%1 – %2</translation>
    </message>
</context>
<context>
    <name>MDWorkerSet</name>
    <message>
        <source>Sync</source>
        <translation>Abgleich</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Reviews</source>
        <translation>Rezensionen</translation>
    </message>
    <message>
        <source>No application is chosen for reviews and ratings.</source>
        <translation>Für Rezensionen und Bewertungen ist keine Anwendung ausgewählt.</translation>
    </message>
    <message>
        <source>Ratings</source>
        <translation>Bewertungen</translation>
    </message>
    <message>
        <source>Ranks</source>
        <translation>Platzierungen</translation>
    </message>
    <message>
        <source>No chart or no storefront is chosen for ranks.</source>
        <translation>Für die Platzierungen ist kein Chart oder kein Länder-Store ausgewählt.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Monthly recurring revenue on the last day with a subscription report: the proceeds of every paid subscription, normalised to a month, in your display currency</source>
        <translation>Monatlich wiederkehrender Umsatz am letzten Tag mit einem Abonnementbericht: die Erlöse jedes bezahlten Abonnements, auf einen Monat umgerechnet, in Ihrer Anzeigewährung</translation>
    </message>
    <message>
        <source>Annual recurring revenue: 12 × MRR</source>
        <translation>Jährlich wiederkehrender Umsatz: 12 × MRR</translation>
    </message>
    <message>
        <source>Active subscriptions on the last day with a subscription report, free trials and offers included, billing retry and grace period not</source>
        <translation>Aktive Abonnements am letzten Tag mit einem Abonnementbericht, einschließlich kostenloser Probezeiten und Angebote, ohne erneute Abrechnungsversuche und Kulanzzeitraum</translation>
    </message>
    <message>
        <source>Paid subscriptions from a free trial ÷ free trials that ended in the range</source>
        <translation>Bezahlte Abonnements aus einer kostenlosen Probezeit ÷ im Zeitraum beendete kostenlose Probezeiten</translation>
    </message>
    <message>
        <source>Paid subscriptions that ended in the range ÷ paid subscriptions at its start</source>
        <translation>Im Zeitraum beendete bezahlte Abonnements ÷ bezahlte Abonnements zu seinem Beginn</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Sales, reviews and ranks of App Store products.</source>
        <translation>Verkäufe, Rezensionen und Platzierungen von App-Store-Produkten.</translation>
    </message>
    <message>
        <source>Daily sales report files (.txt) to import.</source>
        <translation>Zu importierende tägliche Verkaufsberichte (.txt).</translation>
    </message>
</context>
</TS>
