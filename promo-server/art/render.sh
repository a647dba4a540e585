#!/usr/bin/env bash
# Renders the promotion pictures and test-ad creatives from the SVG sources here into
# ../public, as palette PNGs. Run after editing any SVG; commit the SVGs and the PNGs.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
public="$here/../public"
convert_bin=/usr/bin/convert
[ -x "$convert_bin" ] || convert_bin=convert
mkdir -p "$public/promo" "$public/ads"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

render() {  # render SOURCE.svg TARGET.png
  rsvg-convert -o "$tmp/full.png" "$1"
  "$convert_bin" "$tmp/full.png" -strip -dither None -colors 255 "PNG8:$2"
  echo "render: $(basename "$2") $(stat -c %s "$2") bytes"
}

cd "$here"
for name in zone-ac zone-ac-end zone-b full-1 full-2; do
  render "$name.svg" "$public/promo/$name.png"
done
for name in banner interstitial; do
  render "ads/$name.svg" "$public/ads/$name.png"
done
