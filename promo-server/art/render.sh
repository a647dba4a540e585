#!/usr/bin/env bash
# Renders the promotion pictures and test-ad creatives from the SVG sources here into
# ../public, as palette PNGs, and copies the store pages' pictures there. Run after editing
# any SVG; commit the SVGs and what lands in ../public.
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

# The store pages' pictures (store/catalogue.txt names them): every game's card, the house
# ad's offers from the game's own art, and the game's icon. Served as SVG, copied as they are.
mkdir -p "$public/store/pictures"
cp cards/*.svg "$public/store/pictures/"
offers=(colouringcorner puzzlepals bathbubbles littlebakery gardengrow musicmakers)
for i in "${!offers[@]}"; do
  cp "$here/../../content/art/shell/offer-$((i + 1)).svg" "$public/store/pictures/${offers[$i]}.svg"
done
cp "$here/../../packaging/laundry-day.svg" "$public/store/pictures/laundryday.svg"
echo "render: store pictures $(ls "$public/store/pictures" | wc -l) files"
