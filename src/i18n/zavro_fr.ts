<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Fermer sans télécharger</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Afficher le contenu</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Chargement</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>Agrandir</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Retirer l'album</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>Retirer le disque</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Retirer le bonus</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Retirer la piste</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 à la fois</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Trier par titre</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>À PROPOS</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Ajouter du contenu à télécharger</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Ajouter à la file d'attente</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>PARCOURIR</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Vider la file d'attente</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Suspendre le téléchargement</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Retirer les téléchargements terminés</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Reprendre le téléchargement</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Démarrer le téléchargement</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Droits d'auteur</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>Une nouvelle version de l'application est disponible. Pour profiter de nos nouvelles fonctionnalités, cliquez sur « OK » et patientez pendant le redémarrage de l'application.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>Nouvelle mise à jour disponible !</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Si vous retirez cet album, il ne sera pas téléchargé avec les autres albums que vous avez sélectionnés.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>Voulez-vous retirer l'album ?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Erreur de téléchargement</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>Le téléchargement des données du produit a échoué.</translation>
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
        <translation>Impossible de se connecter au serveur. Vérifiez votre connexion Internet et réessayez.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Erreur de connexion</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>La file de téléchargement ne peut pas être enregistrée : %1. Le programme réessaie ; libérez de l'espace ou vérifiez le dossier.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>Enregistrement impossible</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Choisissez votre format</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Veuillez choisir un format audio pour continuer</translation>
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
        <translation>FLAC (recommandé)</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>Veuillez choisir</translation>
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
        <translation>Gérer le contenu à télécharger</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Gérez vos téléchargements et suivez leur progression</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>File d'attente des téléchargements</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Retournez sur notre boutique ou notre application pour choisir du contenu à télécharger.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Chargement de vos téléchargements...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>Votre file d'attente est vide.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Pistes</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Dossier de téléchargement</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Mentions légales de Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/fr-fr/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>L'espace disque est insuffisant pour ce téléchargement.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 sur %n album terminé</numerusform>
            <numerusform>%1 sur %n albums terminés</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Conversion en %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Écriture des tags</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>%1 restantes</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Titre de l'album</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>APPLICATION ET INTERFACE</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Nom de l'artiste</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Sélectionnez le format audio que vous préférez pour vos téléchargements</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Format audio par défaut</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>Aucune limite</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>Le maximum que tous les téléchargements peuvent utiliser ensemble, pour que le reste de votre connexion reste libre.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Limite de bande passante</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>Mo/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Téléchargement</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Téléchargements simultanés</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>TÉLÉCHARGEMENT</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Choisissez si vous souhaitez télécharger les contenus comme les livrets, les vidéos, etc.</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Télécharger les bonus des albums</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Choisissez votre langue d'interface préférée</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Exemple : un album de deux disques</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Rétablir les valeurs par défaut</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Deux pistes partageraient le même fichier (%1) : ajoutez le disque et le numéro de piste. Cette règle de nommage n'est pas enregistrée.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Où vont le dossier de chaque album et le fichier de chaque piste. Cliquez sur un champ pour l'insérer au curseur.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>Nommage des fichiers</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>« %1 » n'est pas un champ connu : cette règle de nommage n'est pas enregistrée.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>RÉSEAU</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Nom d'utilisateur</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Ouvrir Zavro Downloader automatiquement au démarrage de l'ordinateur</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Ouvrir automatiquement</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Choisissez si les pochettes d'album doivent être téléchargées dans des fichiers séparés</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Télécharger les pochettes d'album dans des fichiers séparés</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Envoyer les étapes de téléchargement qui réussissent ou échouent, sans votre nom ni vos fichiers</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Partager des statistiques d'utilisation anonymes</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Choisissez combien de téléchargements peuvent avoir lieu en même temps</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>Nombre de téléchargements simultanés</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Sélectionnez votre dossier de téléchargement préféré</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Emplacement de stockage</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Choisissez votre thème d'interface préféré</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Thème</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Disque de la piste</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Numéro de la piste</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Titre de la piste</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Version de la piste</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Œuvre de la piste</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>Nous analysons et préparons actuellement votre demande, merci de patienter.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Téléchargement du convertisseur audio</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Synchronisation des données...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Annulé</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Téléchargé</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Téléchargement</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>En cours</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>En attente</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Choisissez le format et le dossier de destination, puis ajoutez vos téléchargements à la file d'attente.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n produit ajouté</numerusform>
            <numerusform>%n produits ajoutés</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Information</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Numéro de version</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Téléchargements terminés</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Albums prêts : %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Albums prêts : %1, en échec : %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>Échec du téléchargement</translation>
    </message>
    <message id="unit_b">
        <source>B</source>
        <translation>o</translation>
    </message>
    <message id="unit_kb">
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message id="unit_mb">
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message id="unit_gb">
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message id="unit_tb">
        <source>TB</source>
        <translation>To</translation>
    </message>
    <message id="unit_pb">
        <source>PB</source>
        <translation>Po</translation>
    </message>
    <message id="unit_per_second">
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message id="sort_ascending">
        <source>Sorted by title, A to Z</source>
        <translation>Trié par titre, de A à Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Trié par titre, de Z à A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>Impossible d'ouvrir le dossier</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>Aucun gestionnaire de fichiers n'a répondu. L'album se trouve dans ce dossier ; copiez son chemin pour l'ouvrir autrement.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Chemin du dossier</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Copier le chemin</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Copié</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Appliquer à tous les albums</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>Fermer sans télécharger ?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>Les albums en attente ici ne seront pas téléchargés. Pour les obtenir plus tard, ouvrez à nouveau le lien d'achat.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Choisir le dossier de téléchargement</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>Indisponible pour le moment</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Audio vérifié</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>Le fichier de la boutique pour ce titre est endommagé</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Écrire les tags de volume sonore (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Mesurer le volume sonore de chaque titre et album pour que les lecteurs les jouent à un volume égal</translation>
    </message>
</context>
</TS>
