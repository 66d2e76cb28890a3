// The bar's own player: the controls and the screen of the radio, which plays
// in the bar itself. The page sends the bar its verbs through `zelko` and shows
// what the bar tells it; it plays nothing and fetches nothing itself.
'use strict';

const $ = (id) => document.getElementById(id);
const idleLine = $('title-text').textContent;
const noticeTime = 4000;  // ms a notice stands in the title

let status = { state: 'idle', line: idleLine, position: 0, clock: '00:00 / 00:00' };
let memory = { address: '', volume: 80, favourites: [], recent: [] };
let memoryHeard = false;
let notice = null;  // { text, until }

// The bar draws the clock over its box here: a page that changes draws a
// frame, and the clock changes every second. The box holds the clock's shape
// (its digits as zeros), so it changes only when the shape does, and the bar
// is told where it now stands.
function showTime() {
  const shape = status.clock.replace(/[0-9]/g, '0');
  if ($('time').textContent === shape) return;
  $('time').textContent = shape;
  placeClock();
}

function placeClock() {
  const r = $('time').getBoundingClientRect();
  zelko.send('clock', r.left, r.top, r.width, r.height);
}

// Long lines scroll, about 40 pixels a second; short ones stand.
function showTitle(text) {
  const box = $('title');
  const span = $('title-text');
  if (span.textContent === text) return;
  span.textContent = text;
  box.classList.remove('scrolling');
  const overflows = span.scrollWidth > box.clientWidth;
  box.style.setProperty('--marquee-time', `${Math.max(4, (span.scrollWidth + box.clientWidth) / 40)}s`);
  box.classList.toggle('scrolling', overflows);
}

function showLine() {
  const now = Date.now();
  if (notice && now < notice.until) return showTitle(notice.text);
  notice = null;
  showTitle(status.line || idleLine);
}

// Pause shows only while sound goes out; on the way to sound the button waits.
function showButton() {
  const playing = status.state === 'playing';
  const waiting = status.state === 'connecting' || status.state === 'reconnecting';
  const button = $('play');
  button.classList.toggle('playing', playing);
  button.classList.toggle('waiting', waiting);
  const title = playing ? '暂停' : waiting ? '取消连接' : '播放';
  if (button.title !== title) {
    button.title = title;
    button.setAttribute('aria-label', title);
  }
  $('title').classList.toggle('failed', status.state === 'failed');
}

function favouriteName(f) {
  if (f.title) return f.title;
  try {
    const url = new URL(f.address);
    const parts = url.pathname.split('/').filter(Boolean);
    return parts.length ? decodeURIComponent(parts[parts.length - 1]) : url.host;
  } catch {
    return f.address;
  }
}

function option(text, value) {
  const o = document.createElement('option');
  o.textContent = text;
  o.value = value;
  return o;
}

function showFavourites() {
  const list = $('favourites');
  list.replaceChildren(option('收藏夹', ''));
  list.firstChild.disabled = true;
  list.firstChild.hidden = true;
  for (const f of memory.favourites) {
    const o = option(favouriteName(f), f.address);
    o.title = f.address;
    list.append(o);
  }
  if (memory.favourites.length === 0) list.append(Object.assign(option('（还没有收藏）', ''), { disabled: true }));
  const importing = option('导入播放列表…', '');
  importing.dataset.action = 'import';
  list.append(importing);
  list.selectedIndex = 0;
  $('recent').replaceChildren(...memory.recent.map((a) => option(a, a)));
  showStar();
}

function showStar() {
  const address = $('address').value.trim();
  const starred = memory.favourites.some((f) => f.address === address);
  const star = $('star');
  star.classList.toggle('starred', starred);
  star.disabled = address === '';
  star.setAttribute('aria-pressed', String(starred));
  star.title = starred ? '移出收藏' : '加入收藏';
  star.setAttribute('aria-label', star.title);
}

function showVolume(level) {
  $('volume').value = String(level);
  $('volume').style.setProperty('--level', `${level}%`);
}

zelko.on('status', (s) => {
  status = s;
  showButton();
  showTime();
  showLine();
});
zelko.on('memory', (m) => {
  // The box follows what the bar last played; the user's typing is left alone.
  if (!memoryHeard || m.address !== memory.address) $('address').value = m.address;
  if (!memoryHeard) showVolume(m.volume);
  memoryHeard = true;
  memory = m;
  showFavourites();
});
zelko.on('notice', (text) => {
  notice = { text, until: Date.now() + noticeTime };
  showLine();
  setTimeout(showLine, noticeTime + 50);
});

const address = () => $('address').value.trim();
// Sent, the address lets the keyboard go, as a browser's address bar does
// (and its caret stops blinking: the view repaints nothing while sound plays).
$('address').addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || !address()) return;
  zelko.send('play', address());
  $('address').blur();
});
$('address').addEventListener('input', showStar);
$('pick').addEventListener('click', () => zelko.send('pick'));
$('play').addEventListener('click', () => zelko.send('toggle', address()));
$('stop').addEventListener('click', () => zelko.send('stop'));
$('star').addEventListener('click', () => { if (address()) zelko.send('star', address()); });
$('favourites').addEventListener('change', () => {
  const chosen = $('favourites').selectedOptions[0];
  $('favourites').selectedIndex = 0;
  if (!chosen) return;
  if (chosen.dataset.action === 'import') return zelko.send('import');
  if (!chosen.value) return;
  $('address').value = chosen.value;
  showStar();
  zelko.send('play', chosen.value);
});
$('volume').addEventListener('input', () => {
  showVolume(Number($('volume').value));
  zelko.send('volume', Number($('volume').value), false);
});
$('volume').addEventListener('change', () => zelko.send('volume', Number($('volume').value), true));

showButton();
showTime();
showFavourites();
zelko.send('ready');
// The box's place settles once the page's fonts are in.
document.fonts.ready.then(placeClock);
window.addEventListener('resize', placeClock);

// What the page shows, for whoever looks at it from outside (tests, screenshots).
window.nimbrelPlayer = {
  state: () => JSON.stringify({
    state: status.state,
    playing: $('play').classList.contains('playing'),
    button: $('play').title,
    title: $('title-text').textContent,
    scrolling: $('title').classList.contains('scrolling'),
    time: status.clock,
    position: status.position,
    address: $('address').value,
    volume: Number($('volume').value),
    starred: $('star').classList.contains('starred'),
    favourites: memory.favourites.map((f) => [f.address, f.title]),
    offered: [...$('recent').options].map((o) => o.value),
  }),
};
