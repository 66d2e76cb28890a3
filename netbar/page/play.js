// The bar's own player: a stream or file address, or a file picked from the
// disk, played in the page. Nothing is fetched but what the user names.
'use strict';

const $ = (id) => document.getElementById(id);
const audio = new Audio();
audio.preload = 'auto';
const idleTitle = $('title-text').textContent;
let pickedUrl = null;  // an object URL of the picked file, given back when replaced

function clock(seconds) {
  if (!Number.isFinite(seconds) || seconds < 0) seconds = 0;
  const s = Math.floor(seconds);
  const two = (n) => String(n).padStart(2, '0');
  const hours = Math.floor(s / 3600);
  const rest = `${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  return hours > 0 ? `${hours}:${rest}` : rest;
}

function showTime() {
  const length = Number.isFinite(audio.duration) ? ` / ${clock(audio.duration)}` : '';
  $('time').textContent = clock(audio.currentTime) + (audio.src ? length : ' / 00:00');
}

function showTitle(text, scrolling) {
  $('title-text').textContent = text;
  const box = $('title');
  box.classList.toggle('scrolling', scrolling);
  // About 40 pixels a second, whatever the length.
  const width = $('title-text').scrollWidth + box.clientWidth;
  box.style.setProperty('--marquee-time', `${Math.max(4, width / 40)}s`);
}

function nameOf(address) {
  try {
    const url = new URL(address);
    const parts = url.pathname.split('/').filter(Boolean);
    return parts.length ? decodeURIComponent(parts[parts.length - 1]) : url.host || address;
  } catch {
    return address;
  }
}

// A bare absolute path means the local file.
function addressToUrl(text) {
  return text.startsWith('/') ? 'file://' + encodeURI(text) : text;
}

function start(url, title) {
  if (pickedUrl && url !== pickedUrl) {
    URL.revokeObjectURL(pickedUrl);
    pickedUrl = null;
  }
  audio.src = url;
  audio.dataset.title = title;
  showTitle(title, true);
  audio.play().catch(() => {});
}

function openAddress() {
  const text = $('address').value.trim();
  if (text) start(addressToUrl(text), nameOf(text));
}

$('address').addEventListener('keydown', (e) => { if (e.key === 'Enter') openAddress(); });
$('pick').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  if (!file) return;
  $('address').value = file.name;
  const url = URL.createObjectURL(file);
  start(url, file.name);
  pickedUrl = url;
  $('file').value = '';
});
$('play').addEventListener('click', () => {
  if (!audio.src) openAddress();
  else if (audio.paused) audio.play().catch(() => {});
  else audio.pause();
});

function showPlaying() {
  const playing = !audio.paused;
  $('play').classList.toggle('playing', playing);
  $('play').title = playing ? '暂停' : '播放';
  $('play').setAttribute('aria-label', $('play').title);
}
audio.addEventListener('play', showPlaying);
audio.addEventListener('pause', showPlaying);
audio.addEventListener('ended', () => { showPlaying(); showTitle(audio.dataset.title || idleTitle, false); });
audio.addEventListener('timeupdate', showTime);
audio.addEventListener('durationchange', showTime);
audio.addEventListener('emptied', showTime);
audio.addEventListener('error', () => {
  showPlaying();
  showTitle(`无法播放：${audio.dataset.title || ''}`, false);
});

function setVolume() {
  const level = Number($('volume').value);
  audio.volume = level / 100;
  $('volume').style.setProperty('--level', `${level}%`);
}
$('volume').addEventListener('input', setVolume);
setVolume();
showTime();

// What the page shows, for whoever drives it from outside.
window.nimbrelPlayer = {
  state: () => JSON.stringify({
    source: audio.currentSrc,
    paused: audio.paused,
    position: audio.currentTime,
    time: $('time').textContent,
    title: $('title-text').textContent,
    error: audio.error ? audio.error.code : 0,
  }),
};
