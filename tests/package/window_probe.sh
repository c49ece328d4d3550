#!/bin/sh
# Inside the root, on its Xvfb: starts the installed window, prints the line
# xwininfo gives for its main window, then opens Help > "关于 Kinloom" by the
# keyboard, as a user would, and prints that dialog's line.
/usr/bin/kinloom &
app=$!
found() { xwininfo -root -tree | grep -F "$1" | grep -vF '10x10+'; }
wait_for() {
    for _ in $(seq 150); do
        found "$1" && return 0
        sleep 0.2
    done
    return 1
}
wait_for '"Kinloom": (' && { xdotool key alt+h; sleep 0.5; xdotool key a; wait_for '"关于 Kinloom": ('; }
kill $app
wait $app
exit 0
