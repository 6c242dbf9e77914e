<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Cerrar sin descargar</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Mostrar contenido</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Cargando</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>Maximizar</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Quitar álbum</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>Quitar disco</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Quitar extra</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Quitar pista</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 a la vez</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Ordenar por título</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>ACERCA DE</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Añadir contenido para descargar</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Añadir a la cola</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>EXAMINAR</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Vaciar la cola</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Pausar descarga</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Quitar descargas completadas</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Reanudar descarga</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Iniciar descarga</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, Francia</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Derechos de autor</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>Hay una nueva versión de la aplicación disponible. Para aprovechar nuestras nuevas funciones, haga clic en «OK» y espere a que la aplicación se reinicie.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>¡Nueva actualización disponible!</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Si quita este álbum, no se descargará con el resto de los álbumes que ha seleccionado.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>¿Desea quitar el álbum?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Error de descarga</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>No se han podido descargar los datos del producto.</translation>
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
        <translation>No se puede conectar con el servidor. Compruebe su conexión a Internet e inténtelo de nuevo.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Error de conexión</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>No se puede guardar la cola de descargas: %1. El programa sigue intentándolo; libere espacio o revise la carpeta.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>No se puede guardar</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Elija su formato</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Elija un formato de audio para continuar</translation>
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
        <translation>FLAC (recomendado)</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>Selecciona</translation>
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
        <translation>Gestionar el contenido que se va a descargar</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Gestione sus descargas y siga su progreso</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>Cola de descargas</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Vuelva a nuestra tienda o aplicación para seleccionar contenido que descargar.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Cargando sus descargas...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>Su cola de descargas está vacía.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Calidad</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Pistas</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Carpeta de descarga</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Aviso legal de Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/es-es/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>No hay suficiente espacio en disco para esta descarga.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 de %n álbum listo</numerusform>
            <numerusform>%1 de %n álbumes listos</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Convirtiendo a %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Escribiendo etiquetas</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>quedan %1</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Título del álbum</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Aplicación</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>APLICACIÓN E INTERFAZ</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Nombre del artista</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Seleccione el formato de audio que prefiere para las descargas</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Formato de audio predeterminado</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>Sin límite</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>Lo máximo que pueden usar todas las descargas juntas, para que el resto de su conexión quede libre.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Límite de ancho de banda</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Descarga</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Descargas simultáneas</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>DESCARGA</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Elija si desea descargar contenido como libretos, vídeos, etc.</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Descargar los extras de los álbumes</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Elija el idioma de la interfaz que prefiera</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>Nombre de archivo</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Ejemplo: un álbum de dos discos</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Restablecer valores predeterminados</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Dos pistas compartirían un mismo archivo (%1): incluya el disco y el número de pista. Este nombre no se guarda.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Dónde van la carpeta de cada álbum y el archivo de cada pista. Haga clic en un campo para insertarlo en el cursor.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>Nombres de archivo</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>«%1» no es un campo conocido, por lo que este nombre no se guarda.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>RED</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Abrir Zavro Downloader automáticamente al iniciar sesión en el ordenador</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Abrir automáticamente</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Elija si desea descargar las portadas de los álbumes como archivos independientes</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Descargar las portadas de los álbumes como archivos independientes</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Enviar qué pasos de descarga funcionan o fallan, sin su nombre ni sus archivos</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Compartir estadísticas de uso anónimas</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Elija cuántas descargas pueden realizarse a la vez</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>N.º de descargas simultáneas</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Seleccione su carpeta de descarga preferida</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Ubicación de almacenamiento</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Elija el tema de la interfaz que prefiera</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Disco de la pista</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Número de pista</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Título de la pista</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Versión de la pista</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Obra de la pista</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>Estamos analizando y preparando su solicitud. Le rogamos que tenga paciencia.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Descargando el convertidor de audio</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Sincronizando datos...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Cancelado</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Descargado</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Descargando</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>En curso</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>En cola</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Elija el formato y la carpeta de destino y, después, añada sus descargas a la cola.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n producto añadido</numerusform>
            <numerusform>%n productos añadidos</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Número de versión</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Descargas terminadas</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Álbumes listos: %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Álbumes listos: %1, con errores: %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>La descarga ha fallado</translation>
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
        <translation>Ordenado por título, de la A a la Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Ordenado por título, de la Z a la A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>No se pudo abrir la carpeta</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>Ningún gestor de archivos respondió. El álbum está en esta carpeta; copie su ruta para abrirla de otra forma.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Ruta de la carpeta</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Copiar ruta</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Copiada</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Aplicar a todos los álbumes</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>¿Cerrar sin descargar?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>Los álbumes que esperan aquí no se descargarán. Para obtenerlos más tarde, vuelva a abrir el enlace de compra.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Elegir la carpeta de descarga</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>No disponible ahora</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Audio verificado</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>El archivo de la tienda para esta pista está dañado</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Escribir etiquetas de sonoridad (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Medir la sonoridad de cada pista y álbum para que los reproductores los reproduzcan a un volumen uniforme</translation>
    </message>
</context>
</TS>
