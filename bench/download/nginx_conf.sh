# shellcheck shell=bash
# Sourced by the download benchmarks: one nginx configuration for both, so that the loopback and
# the link runs measure against the same server settings.
write_nginx_conf() { # work-folder listen-and-tls-lines...: writes $1/nginx/nginx.conf serving $1/www
    local work=$1
    shift
    local server_lines
    server_lines=$(printf '        %s\n' "$@")
    cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 256; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    default_type application/octet-stream;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
$server_lines
        root $work/www;
    }
}
CONF
}
