<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>Fechar sem baixar</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>Mostrar conteúdo</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>Carregando</translation>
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
        <translation>Abrir pasta</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>Remover álbum</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>Remover disco</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>Remover extra</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>Remover faixa</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>%1 por vez</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>Ordenar por título</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>SOBRE</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>Adicionar conteúdo para baixar</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>Adicionar à fila</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>PROCURAR</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>Limpar a fila</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>Pausar download</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>Remover downloads concluídos</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>Retomar download</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>Iniciar download</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, França</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>Direitos autorais</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>Uma nova versão do aplicativo está disponível. Para aproveitar nossos novos recursos, clique em "OK" e aguarde o aplicativo reiniciar.</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>Nova atualização disponível!</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>Se você remover este álbum, ele não será baixado com os outros álbuns que você selecionou.</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>Deseja remover o álbum?</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>Erro de download</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>Falha ao baixar os dados do produto.</translation>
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
        <translation>Não foi possível conectar ao servidor. Verifique sua conexão com a internet e tente novamente.</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>Erro de conexão</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>Não é possível salvar a fila de downloads: %1. O programa continua tentando; libere espaço ou verifique a pasta.</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>Não é possível salvar</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>Escolha o formato</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>Escolha um formato de áudio para continuar</translation>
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
        <translation>Selecione</translation>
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
        <translation>Gerenciar o conteúdo para baixar</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>Gerencie seus downloads e acompanhe o progresso</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>Fila de downloads</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>Volte para a nossa loja ou aplicativo para selecionar o conteúdo que deseja baixar.</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>Carregando seus downloads...</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>Sua fila de downloads está vazia.</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>Qualidade</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>Faixas</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>Pasta de download</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Aviso legal da Zavro</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/pt-pt/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>Não há espaço em disco suficiente para este download.</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%1 de %n álbum concluído</numerusform>
            <numerusform>%1 de %n álbuns concluídos</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>Convertendo para %1</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>Gravando tags</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>faltam %1</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>Título do álbum</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>Aplicativo</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>APLICATIVO E INTERFACE</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>Nome do artista</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>Selecione o formato de áudio que você prefere para os downloads</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>Formato de áudio padrão</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>Sem limite</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>O máximo que todos os downloads juntos podem usar, para que o resto da sua conexão fique livre.</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>Limite de banda</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>Procurar</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>Escuro</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>Downloads simultâneos</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>Escolha se deseja baixar conteúdos como encartes, vídeos etc.</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>Baixar os extras dos álbuns</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>Escolha o idioma da interface de sua preferência</translation>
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
        <translation>Nome do arquivo</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>Pasta</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>Exemplo: um álbum de dois discos</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>Restaurar padrões</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>Duas faixas ficariam no mesmo arquivo (%1): inclua o disco e o número da faixa. Este padrão não é salvo.</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>Onde ficam a pasta de cada álbum e o arquivo de cada faixa. Clique em um campo para inseri-lo no cursor.</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>Nomes dos arquivos</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>“%1” não é um campo conhecido, por isso este padrão não é salvo.</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>Rede</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>REDE</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>Senha</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>Porta</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>Nome de usuário</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>Abrir o Zavro Downloader automaticamente ao entrar no computador</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>Abrir automaticamente</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>Escolha se as capas dos álbuns devem ser baixadas como arquivos separados</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>Baixar as capas dos álbuns como arquivos separados</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>Enviar quais etapas do download dão certo ou falham, sem seu nome nem seus arquivos</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>Compartilhar estatísticas de uso anônimas</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>Escolha quantos downloads podem ocorrer ao mesmo tempo</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>Nº de downloads simultâneos</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>Selecione sua pasta de download preferida</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>Local de armazenamento</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>Escolha o tema da interface de sua preferência</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Configurações</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>Disco da faixa</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>Número da faixa</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>Título da faixa</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>Versão da faixa</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>Obra da faixa</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>Estamos analisando e preparando sua solicitação. Aguarde um momento.</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>Baixando o conversor de áudio</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>Sincronizando dados...</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>Cancelado</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>Baixado</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>Baixando</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>Em andamento</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>Pausado</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>Na fila</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>Pronto</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>Escolha o formato e a pasta de destino e, em seguida, adicione seus downloads à fila.</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n produto adicionado</numerusform>
            <numerusform>%n produtos adicionados</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>Informação</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>Número da versão</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>Versão</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>Transferências concluídas</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>Álbuns prontos: %1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>Álbuns prontos: %1, com falha: %2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>Falha na transferência</translation>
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
        <translation>Ordenado por título, de A a Z</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>Ordenado por título, de Z a A</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>Tentar novamente</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>Não foi possível abrir a pasta</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>Nenhum gerenciador de arquivos respondeu. O álbum está nesta pasta; copie o caminho para abri-la de outra forma.</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>Caminho da pasta</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>Copiar caminho</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>Aplicar a todos os álbuns</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>Fechar sem transferir?</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>Os álbuns aqui em espera não serão transferidos. Para os obter mais tarde, abra novamente a ligação da compra.</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>Escolher a pasta de transferência</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>Indisponível de momento</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>Áudio verificado</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>O arquivo da loja para esta faixa está danificado</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>Escrever etiquetas de loudness (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>Medir a loudness de cada faixa e álbum para que os leitores os reproduzam a um volume uniforme</translation>
    </message>
</context>
</TS>
