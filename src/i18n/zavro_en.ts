<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Close without downloading</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Show contents</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Remove album</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>Remove disc</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Remove extra</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Remove track</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 at a time</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Sort by title</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>ABOUT US</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Add content to download</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Add to queue</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>BROWSE</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Clear the queue</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Pause download</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Empty downloaded content</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Resume download</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Start download</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>New update available!</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Removing this album means it won't download with the rest of the albums you have selected.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>Do you want to remove the album?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Download error</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>Download of the product data failed.</translation>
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
        <translation>Unable to connect to the server. Please check your internet connection and retry.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>Cannot save</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Choose your format</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Please choose an audio format in order to continue</translation>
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
        <translation>FLAC (recommended)</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>Please select</translation>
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
        <translation>Manage download content</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Manage and track the progress of your downloads</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>Download Queue</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Please go back to our shop or application to select content to download.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Loading your downloads...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>Your download queue is empty.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Tracks</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Download folder</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Legal notice of Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/us-en/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>Disk space is insufficient for this download.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 of %n album done</numerusform>
            <numerusform>%1 of %n albums done</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Converting to %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Writing tags</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>%1 left</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Album Title</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Application</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>APPLICATION &amp; INTERFACE</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Artist Name</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Select the audio format you prefer for downloading</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Default audio format</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>No limit</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>The most all downloads together may use, so the rest of your connection stays free.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Bandwidth limit</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Browse</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Simultaneous downloads</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Choose if you want to download content like booklets, videos, etc.</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Download album goodies</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Choose your preferred interface language</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Example: an album of two discs</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Restore defaults</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>File naming</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>“%1” is not a known field, so this naming is not saved.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Network</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>NETWORK</translation>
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
        <translation>Port</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Username</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Open Downloader automatically after you log into your computer</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Open automatically</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Choose if you want album covers to be downloaded as separate files</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Download album covers as separate files</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Send which download steps succeed or fail, without your name or your files</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Share anonymous usage statistics</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Choose how many downloads can occur at the same time</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>N° of simultaneous downloads</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Select your preferred download folder</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Storage location</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Choose your preferred interface theme</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Track Disc</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Track Number</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Track Title</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Track Version</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Track Work</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>We are currently analysing and preparing your request, so please be patient.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Downloading the audio converter</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Data synchronization...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Canceled</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Downloaded</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Downloading</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>In progress</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>Queued</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Choose the format and destination folder, then add your downloads to the queue.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n product added</numerusform>
            <numerusform>%n products added</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Version number</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Downloads finished</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Albums ready: %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Albums ready: %1, failed: %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>Download failed</translation>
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
        <translation>Sorted by title, A to Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Sorted by title, Z to A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>The folder could not be opened</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>No file manager answered. The album is in this folder; copy its path to open it another way.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Folder path</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Copy path</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Apply to all albums</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>Close without downloading?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Choose the download folder</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>Not available now</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Audio verified</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>The store's file for this track is damaged</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Write loudness tags (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Measure the loudness of every track and album so that players can play them at an even volume</translation>
    </message>
</context>
</TS>
