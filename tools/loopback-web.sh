# Sourced by scripts that serve files over HTTP on the loopback interface: nginx in the
# foreground on a free port, stopped by its process id when the script ends, however it ends.
#   start_loopback_web WORKDIR ROOT LOG_FORMAT [EXTRA_HTTP_DIRECTIVES]
# Serves ROOT; nginx's files and logs (access.log with LOG_FORMAT) go into WORKDIR. Sets
# web_port and web_pid, and returns 1 with the reason on stderr when nginx does not answer.
start_loopback_web() {
  local dir=$1 root=$2 format=$3 extra=${4:-}
  web_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$dir"
  cat > "$dir/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
error_log $dir/error.log;
pid $dir/nginx.pid;
events { worker_connections 64; }
http {
  log_format media '$format';
  access_log $dir/access.log media;
  default_type application/octet-stream;
  $extra
  server { listen 127.0.0.1:$web_port; root $root; }
}
CONF
  /usr/sbin/nginx -p "$dir" -c "$dir/nginx.conf" >"$dir/stdout.log" 2>&1 &
  web_pid=$!
  trap stop_loopback_web EXIT
  trap 'exit 130' INT TERM
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$web_port") 2>/dev/null && return 0
    kill -0 "$web_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "nginx did not start: $(cat "$dir/error.log" "$dir/stdout.log" 2>/dev/null)" >&2
  return 1
}

stop_loopback_web() {
  [ -n "${web_pid:-}" ] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null
  return 0
}
