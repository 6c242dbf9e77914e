<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Schließen, ohne herunterzuladen</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Inhalt anzeigen</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Album entfernen</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>CD entfernen</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Extra entfernen</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Track entfernen</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 gleichzeitig</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Nach Titel sortieren</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>ÜBER UNS</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Inhalte zum Herunterladen hinzufügen</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Zur Warteschlange hinzufügen</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>DURCHSUCHEN</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Warteschlange leeren</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Download pausieren</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Abgeschlossene Downloads entfernen</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Download fortsetzen</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Download starten</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, Frankreich</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Urheberrecht</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>Eine neue Version der Anwendung ist verfügbar. Um unsere neuen Funktionen zu nutzen, klicken Sie bitte auf „OK“ und warten Sie, bis die Anwendung neu gestartet ist.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>Neues Update verfügbar!</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Wenn Sie dieses Album entfernen, wird es nicht zusammen mit den anderen ausgewählten Alben heruntergeladen.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>Möchten Sie das Album entfernen?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Download-Fehler</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>Die Produktdaten konnten nicht heruntergeladen werden.</translation>
    </message>
    <message id="duration_hours">
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message id="duration_minutes">
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message id="duration_seconds">
        <source>%1 s</source>
        <translation>%1 Sek.</translation>
    </message>
    <message id="error_connect_desc">
        <source>Unable to connect to the server. Please check your internet connection and retry.</source>
        <translation>Keine Verbindung zum Server möglich. Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>Die Download-Warteschlange kann nicht gespeichert werden: %1. Das Programm versucht es weiter; schaffen Sie Platz oder prüfen Sie den Ordner.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>Speichern nicht möglich</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Format wählen</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Bitte wählen Sie ein Audioformat, um fortzufahren</translation>
    </message>
    <message id="format_aac">
        <source>AAC</source>
        <translation>AAC</translation>
    </message>
    <message id="format_aif">
        <source>AIFF</source>
        <translation>AIFF</translation>
    </message>
    <message id="format_alac">
        <source>ALAC</source>
        <translation>ALAC</translation>
    </message>
    <message id="format_flac">
        <source>FLAC (recommended)</source>
        <translation>FLAC (empfohlen)</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>Bitte wählen</translation>
    </message>
    <message id="format_wav">
        <source>WAV</source>
        <translation>WAV</translation>
    </message>
    <message id="format_wma">
        <source>WMA</source>
        <translation>WMA</translation>
    </message>
    <message id="home_awaiting_queue_desc">
        <source>Manage download content</source>
        <translation>Download-Inhalte verwalten</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Verwalten Sie Ihre Downloads und verfolgen Sie ihren Fortschritt</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>Download-Warteschlange</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Bitte kehren Sie zu unserem Shop oder unserer App zurück, um Inhalte zum Herunterladen auszuwählen.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Ihre Downloads werden geladen...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>Ihre Download-Warteschlange ist leer.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Tracks</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Download-Ordner</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Impressum von Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/store-router/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>Der Speicherplatz reicht für diesen Download nicht aus.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 von %n Album fertig</numerusform>
            <numerusform>%1 von %n Alben fertig</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Umwandlung in %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Tags werden geschrieben</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Albumtitel</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>ANWENDUNG &amp; OBERFLÄCHE</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Name des Künstlers</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Wählen Sie das Audioformat, das Sie für Downloads bevorzugen</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Standard-Audioformat</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>Keine Begrenzung</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>Höchstens so viel nutzen alle Downloads zusammen, damit der Rest Ihrer Verbindung frei bleibt.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Bandbreitenbegrenzung</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Gleichzeitige Downloads</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Wählen Sie, ob Inhalte wie Booklets, Videos usw. heruntergeladen werden sollen</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Album-Extras herunterladen</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Wählen Sie Ihre bevorzugte Sprache für die Oberfläche</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Beispiel: ein Album mit zwei CDs</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Zwei Titel würden in dieselbe Datei geschrieben (%1): Fügen Sie die CD und die Titelnummer hinzu. Diese Benennung wird nicht gespeichert.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Wo der Ordner jedes Albums und die Datei jedes Titels landen. Klicken Sie auf ein Feld, um es an der Cursorposition einzufügen.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>Dateibenennung</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>„%1“ ist kein bekanntes Feld, daher wird diese Benennung nicht gespeichert.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>NETZWERK</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Zavro Downloader nach der Anmeldung am Computer automatisch öffnen</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Automatisch öffnen</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Wählen Sie, ob Albumcover als separate Dateien heruntergeladen werden sollen</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Albumcover als separate Dateien herunterladen</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Senden, welche Download-Schritte gelingen oder scheitern, ohne Ihren Namen oder Ihre Dateien</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Anonyme Nutzungsstatistiken teilen</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Wählen Sie, wie viele Downloads gleichzeitig laufen dürfen</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>Anzahl gleichzeitiger Downloads</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Wählen Sie Ihren bevorzugten Download-Ordner</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Speicherort</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Wählen Sie Ihr bevorzugtes Design für die Oberfläche</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Design</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Disc des Tracks</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Tracknummer</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Tracktitel</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Trackversion</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Werk des Tracks</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>Wir analysieren Ihre Anfrage und bereiten sie vor. Bitte haben Sie einen Moment Geduld.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Audiokonverter wird heruntergeladen</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Daten werden synchronisiert...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Heruntergeladen</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>In Bearbeitung</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>In Warteschlange</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Wählen Sie das Format und den Zielordner und fügen Sie Ihre Downloads dann zur Warteschlange hinzu.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n Produkt hinzugefügt</numerusform>
            <numerusform>%n Produkte hinzugefügt</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Versionsnummer</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Downloads abgeschlossen</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Fertige Alben: %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Fertige Alben: %1, fehlgeschlagen: %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message id="unit_b">
        <source>B</source>
        <translation>B</translation>
    </message>
    <message id="unit_kb">
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message id="unit_mb">
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message id="unit_gb">
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message id="unit_tb">
        <source>TB</source>
        <translation>TB</translation>
    </message>
    <message id="unit_pb">
        <source>PB</source>
        <translation>PB</translation>
    </message>
    <message id="unit_per_second">
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message id="sort_ascending">
        <source>Sorted by title, A to Z</source>
        <translation>Nach Titel sortiert, A bis Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Nach Titel sortiert, Z bis A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>Der Ordner konnte nicht geöffnet werden</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>Kein Dateimanager hat geantwortet. Das Album liegt in diesem Ordner; kopieren Sie den Pfad, um ihn auf andere Weise zu öffnen.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Ordnerpfad</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Kopiert</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Für alle Alben übernehmen</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>Schließen, ohne herunterzuladen?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>Die hier wartenden Alben werden nicht heruntergeladen. Um sie später zu erhalten, öffnen Sie den Kauflink erneut.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Download-Ordner wählen</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>Derzeit nicht verfügbar</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Audio geprüft</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>Die Datei des Shops für diesen Titel ist beschädigt</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Lautheits-Tags schreiben (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Die Lautheit jedes Titels und Albums messen, damit Player sie gleich laut abspielen</translation>
    </message>
</context>
</TS>
