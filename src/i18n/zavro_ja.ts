<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name></name>
    <message id="a11y_clear_awaiting">
        <source>Close without downloading</source>
        <translation>ダウンロードせずに閉じる</translation>
    </message>
    <message id="a11y_close">
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message id="a11y_expand">
        <source>Show contents</source>
        <translation>内容を表示</translation>
    </message>
    <message id="a11y_loading">
        <source>Loading</source>
        <translation>読み込み中</translation>
    </message>
    <message id="a11y_maximize">
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message id="a11y_minimize">
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message id="a11y_open_folder">
        <source>Open folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message id="a11y_remove_album">
        <source>Remove album</source>
        <translation>アルバムを削除</translation>
    </message>
    <message id="a11y_remove_disc">
        <source>Remove disc</source>
        <translation>ディスクを削除</translation>
    </message>
    <message id="a11y_remove_goodie">
        <source>Remove extra</source>
        <translation>特典を削除</translation>
    </message>
    <message id="a11y_remove_track">
        <source>Remove track</source>
        <translation>トラックを削除</translation>
    </message>
    <message id="a11y_restore">
        <source>Restore</source>
        <translation>元に戻す</translation>
    </message>
    <message id="a11y_simultaneous_n">
        <source>%1 at a time</source>
        <translation>同時に%1件</translation>
    </message>
    <message id="a11y_sort_by_title">
        <source>Sort by title</source>
        <translation>タイトルで並べ替え</translation>
    </message>
    <message id="about_us">
        <source>ABOUT US</source>
        <translation>このアプリについて</translation>
    </message>
    <message id="add_download">
        <source>Add content to download</source>
        <translation>ダウンロードするコンテンツを追加</translation>
    </message>
    <message id="branding_title">
        <source>Zavro</source>
        <translation>Zavro</translation>
    </message>
    <message id="btn_add_to_queue">
        <source>Add to queue</source>
        <translation>キューに追加</translation>
    </message>
    <message id="btn_browse">
        <source>BROWSE</source>
        <translation>参照</translation>
    </message>
    <message id="btn_cancel">
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message id="btn_clear_queue">
        <source>Clear the queue</source>
        <translation>キューをクリア</translation>
    </message>
    <message id="btn_pause_download">
        <source>Pause download</source>
        <translation>ダウンロードを一時停止</translation>
    </message>
    <message id="btn_remove_finished">
        <source>Empty downloaded content</source>
        <translation>完了したダウンロードをクリア</translation>
    </message>
    <message id="btn_resume_download">
        <source>Resume download</source>
        <translation>ダウンロードを再開</translation>
    </message>
    <message id="btn_retry">
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message id="btn_start_download">
        <source>Start download</source>
        <translation>ダウンロードを開始</translation>
    </message>
    <message id="copyright">
        <source>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, France</source>
        <translation>© 2023 @ZAVRO_COMPANY_NAME@, @ZAVRO_COMPANY_ADDRESS@, フランス</translation>
    </message>
    <message id="copyright_title">
        <source>Copyright</source>
        <translation>著作権</translation>
    </message>
    <message id="dialog_new_update_desc">
        <source>A new version of the application is available. To take advantage of our new features, please click on "OK" and wait for the application to restart.</source>
        <translation>アプリケーションの新しいバージョンが利用可能です。新機能をご利用いただくには、「OK」をクリックして、アプリケーションが再起動するまでお待ちください。</translation>
    </message>
    <message id="dialog_new_update_title">
        <source>New update available!</source>
        <translation>新しいアップデートがあります！</translation>
    </message>
    <message id="dialog_remove_album_desc">
        <source>Removing this album means it won't download with the rest of the albums you have selected.</source>
        <translation>このアルバムを削除すると、選択したほかのアルバムと一緒にはダウンロードされません。</translation>
    </message>
    <message id="dialog_remove_album_title">
        <source>Do you want to remove the album?</source>
        <translation>このアルバムを削除しますか？</translation>
    </message>
    <message id="disc_label">
        <source>CD %1</source>
        <translation>CD %1</translation>
    </message>
    <message id="download_error">
        <source>Download error</source>
        <translation>ダウンロードエラー</translation>
    </message>
    <message id="download_error_text">
        <source>Download of the product data failed.</source>
        <translation>商品データのダウンロードに失敗しました。</translation>
    </message>
    <message id="duration_hours">
        <source>%1 h %2 min</source>
        <translation>%1時間%2分</translation>
    </message>
    <message id="duration_minutes">
        <source>%1 min</source>
        <translation>%1分</translation>
    </message>
    <message id="duration_seconds">
        <source>%1 s</source>
        <translation>%1秒</translation>
    </message>
    <message id="error_connect_desc">
        <source>Unable to connect to the server. Please check your internet connection and retry.</source>
        <translation>サーバーに接続できません。インターネット接続を確認して、もう一度お試しください。</translation>
    </message>
    <message id="error_connect_title">
        <source>Connection error</source>
        <translation>接続エラー</translation>
    </message>
    <message id="error_store_desc">
        <source>The download queue cannot be saved: %1. The program keeps trying; free some space or check the folder.</source>
        <translation>ダウンロードキューを保存できません：%1。プログラムは再試行を続けます。空き容量を確保するか、フォルダーを確認してください。</translation>
    </message>
    <message id="error_store_title">
        <source>Cannot save</source>
        <translation>保存できません</translation>
    </message>
    <message id="first_launch_select_audio_format_item_settings">
        <source>Choose your format</source>
        <translation>フォーマットを選択</translation>
    </message>
    <message id="first_launch_select_audio_format_message">
        <source>Please choose an audio format in order to continue</source>
        <translation>続行するにはオーディオフォーマットを選択してください</translation>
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
        <translation>FLAC（推奨）</translation>
    </message>
    <message id="format_mp3">
        <source>MP3</source>
        <translation>MP3</translation>
    </message>
    <message id="format_please_select">
        <source>Please select</source>
        <translation>選択してください</translation>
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
        <translation>ダウンロードするコンテンツを管理</translation>
    </message>
    <message id="home_dl_queue_desc">
        <source>Manage and track the progress of your downloads</source>
        <translation>ダウンロードの管理と進行状況の確認</translation>
    </message>
    <message id="home_dl_queue_title">
        <source>Download Queue</source>
        <translation>ダウンロードキュー</translation>
    </message>
    <message id="home_grid_empty_go_to_shop">
        <source>Please go back to our shop or application to select content to download.</source>
        <translation>ショップまたはアプリに戻って、ダウンロードするコンテンツを選択してください。</translation>
    </message>
    <message id="home_grid_loading_history">
        <source>Loading your downloads...</source>
        <translation>ダウンロードを読み込んでいます…</translation>
    </message>
    <message id="home_grid_empty_no_dl">
        <source>Your download queue is empty.</source>
        <translation>ダウンロードキューは空です。</translation>
    </message>
    <message id="home_grid_format">
        <source>Format</source>
        <translation>フォーマット</translation>
    </message>
    <message id="home_grid_quality">
        <source>Quality</source>
        <translation>音質</translation>
    </message>
    <message id="home_grid_size">
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message id="home_grid_status">
        <source>Status</source>
        <translation>ステータス</translation>
    </message>
    <message id="home_grid_title">
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message id="home_grid_tracks">
        <source>Tracks</source>
        <translation>トラック</translation>
    </message>
    <message id="home_pref_folder">
        <source>Download folder</source>
        <translation>ダウンロードフォルダー</translation>
    </message>
    <message id="legal_notice">
        <source>Legal notice of Zavro</source>
        <translation>Zavroの法的情報</translation>
    </message>
    <message id="legal_url">
        <source>@ZAVRO_WEB_URL@/us-en/legal/mentions</source>
        <translation>@ZAVRO_WEB_URL@/jp-ja/legal/mentions</translation>
    </message>
    <message id="notenoughdiskspace">
        <source>Disk space is insufficient for this download.</source>
        <translation>このダウンロードに必要なディスク容量が不足しています。</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="progress_albums_done" numerus="yes">
        <source>%1 of %n albums done</source>
        <translation>
            <numerusform>%n件中%1件のアルバムが完了</numerusform>
        </translation>
    </message>
    <message id="progress_converting">
        <source>Converting to %1</source>
        <translation>%1に変換中</translation>
    </message>
    <message id="progress_tagging">
        <source>Writing tags</source>
        <translation>タグを書き込み中</translation>
    </message>
    <message id="progress_time_left">
        <source>%1 left</source>
        <translation>残り%1</translation>
    </message>
    <message id="settings_album_title">
        <source>Album Title</source>
        <translation>アルバムタイトル</translation>
    </message>
    <message id="settings_application">
        <source>Application</source>
        <translation>アプリケーション</translation>
    </message>
    <message id="settings_application_link">
        <source>APPLICATION &amp; INTERFACE</source>
        <translation>アプリケーションとインターフェイス</translation>
    </message>
    <message id="settings_artist_name">
        <source>Artist Name</source>
        <translation>アーティスト名</translation>
    </message>
    <message id="settings_audio_format_subtitle">
        <source>Select the audio format you prefer for downloading</source>
        <translation>ダウンロードに使用するオーディオフォーマットを選択してください</translation>
    </message>
    <message id="settings_audio_format_title">
        <source>Default audio format</source>
        <translation>デフォルトのオーディオフォーマット</translation>
    </message>
    <message id="settings_bandwidth_none">
        <source>No limit</source>
        <translation>制限なし</translation>
    </message>
    <message id="settings_bandwidth_subtitle">
        <source>The most all downloads together may use, so the rest of your connection stays free.</source>
        <translation>すべてのダウンロードを合わせた速度の上限です。回線の残りを他の用途に空けておけます。</translation>
    </message>
    <message id="settings_bandwidth_title">
        <source>Bandwidth limit</source>
        <translation>帯域幅の制限</translation>
    </message>
    <message id="settings_bandwidth_unit">
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message id="settings_browse">
        <source>Browse</source>
        <translation>参照</translation>
    </message>
    <message id="settings_dark">
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message id="settings_download">
        <source>Download</source>
        <translation>ダウンロード</translation>
    </message>
    <message id="settings_download_concurrent_downloads">
        <source>Simultaneous downloads</source>
        <translation>同時ダウンロード数</translation>
    </message>
    <message id="settings_download_link">
        <source>DOWNLOAD</source>
        <translation>ダウンロード</translation>
    </message>
    <message id="settings_goodies_subtitle">
        <source>Choose if you want to download content like booklets, videos, etc.</source>
        <translation>ブックレットや動画などのコンテンツをダウンロードするかどうかを選択してください</translation>
    </message>
    <message id="settings_goodies_title">
        <source>Download album goodies</source>
        <translation>アルバムの特典をダウンロード</translation>
    </message>
    <message id="settings_language_subtitle">
        <source>Choose your preferred interface language</source>
        <translation>インターフェイスの言語を選択してください</translation>
    </message>
    <message id="settings_language_title">
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message id="settings_light">
        <source>Light</source>
        <translation>ライト</translation>
    </message>
    <message id="settings_naming_file">
        <source>File name</source>
        <translation>ファイル名</translation>
    </message>
    <message id="settings_naming_folder">
        <source>Folder</source>
        <translation>フォルダー</translation>
    </message>
    <message id="settings_naming_preview">
        <source>Example: an album of two discs</source>
        <translation>例：2枚組のアルバム</translation>
    </message>
    <message id="settings_naming_restore">
        <source>Restore defaults</source>
        <translation>既定に戻す</translation>
    </message>
    <message id="settings_naming_same_file">
        <source>Two tracks would share one file (%1): include the disc and the track number. This naming is not saved.</source>
        <translation>2つのトラックが同じファイル（%1）になります。ディスク番号とトラック番号を含めてください。この設定は保存されません。</translation>
    </message>
    <message id="settings_naming_subtitle">
        <source>Where each album's folder and each track's file go. Click a field to insert it at the cursor.</source>
        <translation>アルバムごとのフォルダーとトラックごとのファイルの保存先です。項目をクリックすると、カーソルの位置に挿入されます。</translation>
    </message>
    <message id="settings_naming_title">
        <source>File naming</source>
        <translation>ファイル名の付け方</translation>
    </message>
    <message id="settings_naming_unknown_field">
        <source>“%1” is not a known field, so this naming is not saved.</source>
        <translation>「%1」は使用できる項目ではないため、この設定は保存されません。</translation>
    </message>
    <message id="settings_network">
        <source>Network</source>
        <translation>ネットワーク</translation>
    </message>
    <message id="settings_network_link">
        <source>NETWORK</source>
        <translation>ネットワーク</translation>
    </message>
    <message id="settings_network_proxy_host">
        <source>Host</source>
        <translation>ホスト</translation>
    </message>
    <message id="settings_network_proxy_password">
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message id="settings_network_proxy_port">
        <source>Port</source>
        <translation>ポート</translation>
    </message>
    <message id="settings_network_proxy_username">
        <source>Username</source>
        <translation>ユーザー名</translation>
    </message>
    <message id="settings_open_automatically_subtitle">
        <source>Open Downloader automatically after you log into your computer</source>
        <translation>コンピューターへのログイン時にZavro Downloaderを自動的に起動します</translation>
    </message>
    <message id="settings_open_automatically_title">
        <source>Open automatically</source>
        <translation>自動的に起動</translation>
    </message>
    <message id="settings_seperate_files_subtitle">
        <source>Choose if you want album covers to be downloaded as separate files</source>
        <translation>アルバムのジャケット画像を別ファイルとしてダウンロードするかどうかを選択してください</translation>
    </message>
    <message id="settings_seperate_files_title">
        <source>Download album covers as separate files</source>
        <translation>アルバムのジャケット画像を別ファイルとしてダウンロード</translation>
    </message>
    <message id="settings_share_usage_statistics_subtitle">
        <source>Send which download steps succeed or fail, without your name or your files</source>
        <translation>ダウンロードの各段階の成否を送信します。名前やファイルは送信されません</translation>
    </message>
    <message id="settings_share_usage_statistics_title">
        <source>Share anonymous usage statistics</source>
        <translation>匿名の利用統計を共有する</translation>
    </message>
    <message id="settings_simulation_subtitle">
        <source>Choose how many downloads can occur at the same time</source>
        <translation>同時に実行できるダウンロードの数を選択してください</translation>
    </message>
    <message id="settings_simulation_title">
        <source>N° of simultaneous downloads</source>
        <translation>同時ダウンロードの数</translation>
    </message>
    <message id="settings_store_location_subtitle">
        <source>Select your preferred download folder</source>
        <translation>ダウンロードフォルダーを選択してください</translation>
    </message>
    <message id="settings_store_location_title">
        <source>Storage location</source>
        <translation>保存場所</translation>
    </message>
    <message id="settings_system">
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message id="settings_theme_subtitle">
        <source>Choose your preferred interface theme</source>
        <translation>インターフェイスのテーマを選択してください</translation>
    </message>
    <message id="settings_theme_title">
        <source>Theme</source>
        <translation>テーマ</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message id="settings_track_disc">
        <source>Track Disc</source>
        <translation>トラックのディスク番号</translation>
    </message>
    <message id="settings_track_number">
        <source>Track Number</source>
        <translation>トラック番号</translation>
    </message>
    <message id="settings_track_title">
        <source>Track Title</source>
        <translation>トラックタイトル</translation>
    </message>
    <message id="settings_track_version">
        <source>Track Version</source>
        <translation>トラックのバージョン</translation>
    </message>
    <message id="settings_track_work">
        <source>Track Work</source>
        <translation>トラックの作品名</translation>
    </message>
    <message id="splash_desc">
        <source>We are currently analysing and preparing your request, so please be patient.</source>
        <translation>現在、リクエストを分析して準備しています。しばらくお待ちください。</translation>
    </message>
    <message id="splash_ffmpeg_download">
        <source>Downloading the audio converter</source>
        <translation>オーディオコンバーターをダウンロードしています</translation>
    </message>
    <message id="splash_label">
        <source>Data synchronization...</source>
        <translation>データを同期しています…</translation>
    </message>
    <message id="state_canceled">
        <source>Canceled</source>
        <translation>キャンセル済み</translation>
    </message>
    <message id="state_downloaded">
        <source>Downloaded</source>
        <translation>ダウンロード済み</translation>
    </message>
    <message id="state_downloading">
        <source>Downloading</source>
        <translation>ダウンロード中</translation>
    </message>
    <message id="state_error">
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message id="state_in_progress">
        <source>In progress</source>
        <translation>処理中</translation>
    </message>
    <message id="state_paused">
        <source>Paused</source>
        <translation>一時停止中</translation>
    </message>
    <message id="state_queued">
        <source>Queued</source>
        <translation>待機中</translation>
    </message>
    <message id="state_ready">
        <source>Ready</source>
        <translation>完了</translation>
    </message>
    <message id="subtitle_add_download">
        <source>Choose the format and destination folder, then add your downloads to the queue.</source>
        <translation>フォーマットと保存先フォルダーを選択してから、ダウンロードをキューに追加してください。</translation>
    </message>
    <message id="toast_albums_added" numerus="yes">
        <source>%n products added</source>
        <translation>
            <numerusform>%n件の商品を追加しました</numerusform>
        </translation>
    </message>
    <message id="toast_albums_added_info">
        <source>Info</source>
        <translation>お知らせ</translation>
    </message>
    <message id="version_number">
        <source>Version number</source>
        <translation>バージョン番号</translation>
    </message>
    <message id="version_title">
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message id="notify_queue_finished_title">
        <source>Downloads finished</source>
        <translation>ダウンロードが完了しました</translation>
    </message>
    <message id="notify_queue_finished_body">
        <source>Albums ready: %1</source>
        <translation>完了したアルバム：%1</translation>
    </message>
    <message id="notify_queue_finished_errors_body">
        <source>Albums ready: %1, failed: %2</source>
        <translation>完了したアルバム：%1、失敗：%2</translation>
    </message>
    <message id="notify_album_error_title">
        <source>Download failed</source>
        <translation>ダウンロードに失敗しました</translation>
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
        <translation>タイトル順（A→Z）</translation>
    </message>
    <message id="sort_descending">
        <source>Sorted by title, Z to A</source>
        <translation>タイトル順（Z→A）</translation>
    </message>
    <message id="btn_try_again">
        <source>Try again</source>
        <translation>再試行</translation>
    </message>
    <message id="folder_not_opened_title">
        <source>The folder could not be opened</source>
        <translation>フォルダーを開けませんでした</translation>
    </message>
    <message id="folder_not_opened_desc">
        <source>No file manager answered. The album is in this folder; copy its path to open it another way.</source>
        <translation>ファイルマネージャーが応答しませんでした。アルバムはこのフォルダーにあります。パスをコピーして別の方法で開いてください。</translation>
    </message>
    <message id="folder_not_opened_path">
        <source>Folder path</source>
        <translation>フォルダーのパス</translation>
    </message>
    <message id="btn_copy_path">
        <source>Copy path</source>
        <translation>パスをコピー</translation>
    </message>
    <message id="btn_path_copied">
        <source>Copied</source>
        <translation>コピーしました</translation>
    </message>
    <message id="awaiting_apply_format_all">
        <source>Apply to all albums</source>
        <translation>すべてのアルバムに適用</translation>
    </message>
    <message id="dialog_discard_awaiting_title">
        <source>Close without downloading?</source>
        <translation>ダウンロードせずに閉じますか？</translation>
    </message>
    <message id="dialog_discard_awaiting_desc">
        <source>The albums waiting here will not be downloaded. To get them later, open the purchase link again.</source>
        <translation>ここで待機中のアルバムはダウンロードされません。後で入手するには、購入リンクをもう一度開いてください。</translation>
    </message>
    <message id="folder_picker_title">
        <source>Choose the download folder</source>
        <translation>ダウンロード先フォルダーを選択</translation>
    </message>
    <message id="a11y_unavailable">
        <source>Not available now</source>
        <translation>現在は使用できません</translation>
    </message>
    <message id="audio_verified">
        <source>Audio verified</source>
        <translation>音声を検証済み</translation>
    </message>
    <message id="track_file_damaged">
        <source>The store's file for this track is damaged</source>
        <translation>ストアにあるこのトラックのファイルが破損しています</translation>
    </message>
    <message id="settings_loudness_tags_title">
        <source>Write loudness tags (ReplayGain)</source>
        <translation>ラウドネスタグを書き込む (ReplayGain)</translation>
    </message>
    <message id="settings_loudness_tags_subtitle">
        <source>Measure the loudness of every track and album so that players can play them at an even volume</source>
        <translation>プレーヤーが均一な音量で再生できるよう、各トラックとアルバムのラウドネスを測定します</translation>
    </message>
</context>
</TS>
