# Sourced by the test scripts: starts the sound server (a null sink that can
# be recorded) and a print server with a PDF printer, which their packages do
# not start on these machines. Both are left running for the tests;
# stop_services, on the script's exit, stops what these functions started
# and nothing that was running before.

# Qt lists no monitor source among the audio inputs: a source remapped over
# the null sink's monitor is an input like a sound card's, "Test-Input", and
# the default one, so that what plays into the sink can be listened to.
start_pulseaudio() {
  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    services_runtime_dir=$XDG_RUNTIME_DIR
  fi
  export XDG_RUNTIME_DIR
  chmod 700 "$XDG_RUNTIME_DIR"
  if pactl info >/dev/null 2>&1; then add_test_input; return 0; fi
  services_pulseaudio=1
  local pa="$XDG_RUNTIME_DIR/null.pa"
  cat > "$pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=qa
set-default-sink qa
PA
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n -F "$pa" >/dev/null 2>&1 || true
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && { add_test_input; return 0; }; sleep 0.1; done
  echo "warning: PulseAudio did not start" >&2
}

add_test_input() {
  local sources
  sources=$(pactl list short sources 2>/dev/null || true)
  if ! grep -qw "qa_in" <<<"$sources"; then
    pactl load-module module-remap-source master=qa.monitor source_name=qa_in \
      source_properties=device.description=Test-Input >/dev/null 2>&1 \
      || echo "warning: the test input qa_in could not be made" >&2
  fi
  pactl set-default-source qa_in >/dev/null 2>&1 || true
}

start_cups() {
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    # In the foreground of a background job, so that its process is known.
    cupsd -f >/dev/null 2>&1 &
    services_cupsd=$!
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
  fi
  if ! lpstat -d 2>/dev/null | grep -q "PDF"; then
    lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1 || true
    lpadmin -d PDF >/dev/null 2>&1 || true
  fi
}

# Stops the sound and print servers the functions above started, and removes
# the runtime folder start_pulseaudio made; for `trap stop_services EXIT`.
stop_services() {
  if [[ -n ${services_pulseaudio:-} ]]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    for _ in $(seq 50); do pulseaudio --check >/dev/null 2>&1 || break; sleep 0.1; done
    services_pulseaudio=
  fi
  if [[ -n ${services_runtime_dir:-} ]]; then
    rm -rf "$services_runtime_dir"
    services_runtime_dir=
  fi
  if [[ -n ${services_cupsd:-} ]]; then
    kill "$services_cupsd" 2>/dev/null || true
    wait "$services_cupsd" 2>/dev/null || true
    services_cupsd=
  fi
}
