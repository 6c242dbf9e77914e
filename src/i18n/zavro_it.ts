<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Chiudi senza scaricare</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Mostra contenuto</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Caricamento</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>Ingrandisci</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>Riduci a icona</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>Apri cartella</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Rimuovi album</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>Rimuovi disco</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Rimuovi contenuto extra</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Rimuovi traccia</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 alla volta</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Ordina per titolo</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>INFORMAZIONI</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Aggiungi contenuti da scaricare</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Aggiungi alla coda</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>SFOGLIA</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Svuota la coda</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Sospendi il download</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Rimuovi i download completati</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Riprendi il download</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Riprova</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Avvia il download</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, Francia</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>È disponibile una nuova versione dell'applicazione. Per usufruire delle nuove funzionalità, fai clic su «OK» e attendi il riavvio dell'applicazione.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>Nuovo aggiornamento disponibile!</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Se rimuovi questo album, non verrà scaricato insieme agli altri album che hai selezionato.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>Vuoi rimuovere l'album?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Errore di download</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>Impossibile scaricare i dati del prodotto.</translation>
    </message>
    <message id="duration_hours">
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message id="duration_minutes">
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message id="duration_seconds">
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message id="error_connect_desc">
        <source>Unable to connect to the server. Please check your internet connection and retry.</source>
        <translation>Impossibile connettersi al server. Controlla la connessione a Internet e riprova.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Errore di connessione</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>Impossibile salvare la coda dei download: %1. Il programma continua a riprovare; libera spazio o controlla la cartella.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>Impossibile salvare</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Scegli il formato</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Scegli un formato audio per continuare</translation>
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
        <translation>FLAC (consigliato)</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>Seleziona</translation>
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
        <translation>Gestisci i contenuti da scaricare</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Gestisci i tuoi download e seguine l'avanzamento</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>Coda dei download</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Torna al nostro negozio o alla nostra applicazione per selezionare i contenuti da scaricare.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Caricamento dei tuoi download...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>La coda dei download è vuota.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Qualità</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Brani</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Cartella di download</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Note legali di Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/it-it/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>Lo spazio su disco non è sufficiente per questo download.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 di %n album completato</numerusform>
            <numerusform>%1 di %n album completati</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Conversione in %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Scrittura dei tag</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>%1 rimanenti</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Titolo dell'album</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Applicazione</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>APPLICAZIONE E INTERFACCIA</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Nome dell'artista</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Seleziona il formato audio che preferisci per i download</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Formato audio predefinito</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>Nessun limite</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>Il massimo che tutti i download insieme possono usare, così il resto della connessione resta libero.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Limite di banda</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Sfoglia</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Scuro</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Download simultanei</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Scegli se scaricare contenuti come libretti, video, ecc.</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Scarica i contenuti extra degli album</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Scegli la lingua dell'interfaccia che preferisci</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>Chiaro</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>Nome del file</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Esempio: un album di due dischi</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Ripristina predefiniti</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Due brani finirebbero nello stesso file (%1): includi il disco e il numero del brano. Questa denominazione non viene salvata.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Dove vanno la cartella di ogni album e il file di ogni brano. Fai clic su un campo per inserirlo nel punto del cursore.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>Denominazione dei file</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>«%1» non è un campo noto, quindi questa denominazione non viene salvata.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Rete</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>RETE</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>Porta</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Nome utente</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Apri Zavro Downloader automaticamente quando accedi al computer</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Apri automaticamente</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Scegli se scaricare le copertine degli album come file separati</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Scarica le copertine degli album come file separati</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Invia quali passaggi del download riescono o falliscono, senza il tuo nome né i tuoi file</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Condividi statistiche di utilizzo anonime</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Scegli quanti download possono avvenire contemporaneamente</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>N. di download simultanei</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Seleziona la cartella di download che preferisci</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Posizione di salvataggio</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Scegli il tema dell'interfaccia che preferisci</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Disco del brano</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Numero del brano</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Titolo del brano</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Versione del brano</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Opera del brano</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>Stiamo analizzando e preparando la tua richiesta: attendi qualche istante.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Download del convertitore audio in corso</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Sincronizzazione dei dati...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Annullato</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Scaricato</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Download in corso</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>In corso</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>In pausa</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>In coda</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Scegli il formato e la cartella di destinazione, quindi aggiungi i download alla coda.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n prodotto aggiunto</numerusform>
            <numerusform>%n prodotti aggiunti</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Informazioni</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Numero di versione</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Versione</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Download completati</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Album pronti: %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Album pronti: %1, non riusciti: %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>Download non riuscito</translation>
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
        <translation>Ordinato per titolo, dalla A alla Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Ordinato per titolo, dalla Z alla A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>Impossibile aprire la cartella</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>Nessun gestore di file ha risposto. L'album si trova in questa cartella; copia il percorso per aprirla in un altro modo.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Percorso della cartella</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Copia percorso</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Copiato</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Applica a tutti gli album</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>Chiudere senza scaricare?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>Gli album in attesa qui non verranno scaricati. Per ottenerli in seguito, riapri il link di acquisto.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Scegli la cartella di download</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>Non disponibile ora</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Audio verificato</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>Il file del negozio per questo brano è danneggiato</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Scrivi i tag di loudness (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Misura la loudness di ogni brano e album perché i lettori li riproducano a un volume uniforme</translation>
    </message>
</context>
</TS>
