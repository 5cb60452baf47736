// The catalogue page: one card per block name, found with the results
// window's find key, sorted and filtered, only the cards in view drawn.
// Every text of a drawing reaches the page through textContent, attribute
// properties or image sources, never as markup. The pictures come in
// bundles of SVG texts (pictures/<two digits>.js), each loaded once by a
// <script> element when a card in view needs it, and are shown through
// <img> from data URLs, so nothing in a picture can run.
'use strict';

(function () {
  // ---- The find key, as the results window builds it from CP932 bytes ----

  // Keys are strings of byte values (one char code 0..255 per byte).
  function hexToBytes(hex) {
    let s = '';
    for (let i = 0; i + 1 < hex.length; i += 2) s += String.fromCharCode(parseInt(hex.substr(i, 2), 16));
    return s;
  }

  function bytesToHex(bytes) {
    let hex = '';
    for (let i = 0; i < bytes.length; i++) hex += bytes.charCodeAt(i).toString(16).padStart(2, '0');
    return hex;
  }

  function codes(hex) {
    const out = [];
    for (let i = 0; i + 3 < hex.length; i += 4) out.push(parseInt(hex.substr(i, 4), 16));
    return out;
  }

  function codeMap(from, to) {
    const map = new Map();
    const f = codes(from), t = codes(to);
    for (let i = 0; i < f.length; i++) map.set(f[i], t[i]);
    return map;
  }

  const table = JSON.parse(document.getElementById('find-key-table').textContent);
  const encodeTable = new Map();
  {
    const c = codes(table.encode.codes);
    let i = 0;
    for (const ch of table.encode.chars) encodeTable.set(ch.codePointAt(0), c[i++]);
  }
  const wideTable = codeMap(table.wide.from, table.wide.to);
  const composedTable = codeMap(table.composed.from, table.composed.to);

  // The text helpers' lead bytes, and the code page's own.
  const isLeadByte = (b) => (b >= 0x80 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfd);
  const isCodePageLead = (b) => (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);

  function pushCode(out, code) {
    if (code > 0xff) out.push(code >> 8);
    out.push(code & 0xff);
  }

  // Typed text to CP932 as the window takes it: characters the code page
  // lacks become '?'.
  function toCp932(text) {
    const out = [];
    for (const ch of text) {
      const cp = ch.codePointAt(0);
      if (cp < 0x80) out.push(cp);
      else if (encodeTable.has(cp)) pushCode(out, encodeTable.get(cp));
      else out.push(0x3f);
    }
    return out;
  }

  function stripControls(bytes) {
    const out = [];
    for (let i = 0; i < bytes.length;) {
      const b = bytes[i];
      if (isLeadByte(b)) {
        out.push(b);
        if (i + 1 < bytes.length) out.push(bytes[i + 1]);
        i += 2;
      } else {
        if (b >= 0x20) out.push(b);
        i += 1;
      }
    }
    return out;
  }

  // Latin letters upper-cased, everything made full-width katakana.
  function upperWide(bytes) {
    const out = [];
    const n = bytes.length;
    for (let i = 0; i < n;) {
      const b = bytes[i];
      if (isCodePageLead(b)) {
        if (i + 1 >= n) {
          out.push(b);
          break;
        }
        const code = (b << 8) | bytes[i + 1];
        pushCode(out, wideTable.has(code) ? wideTable.get(code) : code);
        i += 2;
      } else {
        if (i + 1 < n && composedTable.has((b << 8) | bytes[i + 1])) {
          pushCode(out, composedTable.get((b << 8) | bytes[i + 1]));
          i += 2;
          continue;
        }
        pushCode(out, wideTable.has(b) ? wideTable.get(b) : b);
        i += 1;
      }
    }
    return out;
  }

  // In steps of two bytes: full-width spaces dropped, look-alike marks merged.
  const pairReplacements = new Map([
    [0x817e, [0x82, 0x77]], // × to Ｘ
    [0x815b, [0x81, 0x7c]], // ー to －
    [0x8140, []], // the full-width space is dropped
    [0x814c, [0x81, 0x66]], // ´ to ’
    [0x814d, [0x81, 0x66]], // ｀
    [0x8165, [0x81, 0x66]], // ‘
    [0x818c, [0x81, 0x66]], // ′
    [0x814a, [0x81, 0x68]], // ゛ to ”
    [0x8167, [0x81, 0x68]], // “
    [0x818d, [0x81, 0x68]], // ″
  ]);

  function mergePairs(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 2) {
      if (i + 1 >= bytes.length) {
        s += String.fromCharCode(bytes[i]);
        break;
      }
      const replaced = pairReplacements.get((bytes[i] << 8) | bytes[i + 1]);
      const pair = replaced === undefined ? [bytes[i], bytes[i + 1]] : replaced;
      for (const b of pair) s += String.fromCharCode(b);
    }
    return s;
  }

  function findKey(text) {
    return mergePairs(upperWide(stripControls(toCp932(text))));
  }

  // The key inside the row's key at the start of one of its characters.
  function keyContains(rowKey, key) {
    if (key.length === 0 || rowKey.length < key.length) return false;
    let i = 0;
    for (;;) {
      const at = rowKey.indexOf(key, i);
      if (at < 0) return false;
      while (i < at) i += isCodePageLead(rowKey.charCodeAt(i)) ? 2 : 1;
      if (i === at) return true;
    }
  }

  // ---- The catalogue ----

  const data = JSON.parse(document.getElementById('catalogue-data').textContent);
  const drawings = data.drawings;
  const blocks = data.blocks;
  const collator = new Intl.Collator('ja', { numeric: true });
  const variantLetter = (v) => (v < 26 ? String.fromCharCode(0x41 + v) : String(v + 1));

  for (const block of blocks) {
    block.keyBytes = hexToBytes(block.key);
    const inDrawings = new Set();
    let unused = 0;
    let insertions = 0;
    for (const site of block.definitions) {
      inDrawings.add(site.drawing);
      if (!site.used) unused++;
      insertions += site.insertions;
    }
    block.drawingCount = inDrawings.size;
    block.unusedCount = unused;
    block.insertionCount = insertions;
  }

  let nameOrder = null; // block indices by name, made when first needed
  function byName() {
    if (nameOrder === null) {
      nameOrder = blocks.map((_, i) => i);
      nameOrder.sort((a, b) => collator.compare(blocks[a].name, blocks[b].name) || a - b);
    }
    return nameOrder;
  }

  function sortedIndices(how) {
    const order = byName().slice();
    if (how === 'name') return order;
    const rank = new Int32Array(blocks.length);
    order.forEach((b, i) => (rank[b] = i));
    if (how === 'drawings')
      order.sort((a, b) => blocks[b].drawingCount - blocks[a].drawingCount || rank[a] - rank[b]);
    else
      order.sort(
        (a, b) =>
          blocks[b].variants.length - blocks[a].variants.length ||
          blocks[b].drawingCount - blocks[a].drawingCount ||
          rank[a] - rank[b],
      );
    return order;
  }

  // ---- The page ----

  const searchBox = document.getElementById('search');
  const sortBox = document.getElementById('sort');
  const onlyVariants = document.getElementById('only-variants');
  const onlyUnused = document.getElementById('only-unused');
  const cardsBox = document.getElementById('cards');
  const emptyNote = document.getElementById('empty');
  const shownNote = document.getElementById('shown');

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // ---- Pictures ----

  const pictureTexts = new Map(); // fingerprint -> SVG text, of every bundle loaded
  const bundles = new Map(); // bundle path -> { loaded, waiting: [callbacks] }

  // What a bundle calls when it has loaded: its pictures, each a pair of
  // its fingerprint and its SVG text.
  window.tessaroPictures = (pictures) => {
    if (!Array.isArray(pictures)) return;
    for (const p of pictures) {
      if (Array.isArray(p) && typeof p[0] === 'string' && typeof p[1] === 'string') pictureTexts.set(p[0], p[1]);
    }
  };

  // Calls done with the picture's SVG text, or with null when its bundle
  // cannot be loaded or does not hold it.
  function withPicture(variant, done) {
    if (pictureTexts.has(variant.fingerprint)) return done(pictureTexts.get(variant.fingerprint));
    let bundle = bundles.get(variant.picture);
    if (bundle === undefined) {
      bundle = { loaded: false, waiting: [] };
      bundles.set(variant.picture, bundle);
      const script = document.createElement('script');
      const finish = () => {
        bundle.loaded = true;
        script.remove();
        for (const callback of bundle.waiting.splice(0)) callback();
      };
      script.addEventListener('load', finish);
      script.addEventListener('error', finish);
      script.src = variant.picture;
      document.head.appendChild(script);
    }
    const answer = () => done(pictureTexts.has(variant.fingerprint) ? pictureTexts.get(variant.fingerprint) : null);
    if (bundle.loaded) answer();
    else bundle.waiting.push(answer);
  }

  const svgUrl = (text) => 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(text);

  function picture(variant, alt, className) {
    const box = element('div', className);
    const missing = (text) => {
      box.classList.add('missing');
      box.textContent = text;
    };
    if (!variant.picture) {
      missing('図なし');
      return box;
    }
    const img = element('img');
    img.loading = 'lazy';
    img.decoding = 'async';
    img.alt = alt;
    img.addEventListener('error', () => missing('図を開けません'));
    box.appendChild(img);
    queuePicture(img, variant, missing);
    return box;
  }

  // Pictures are given their sources a few per frame, those of cards still
  // in the page only: an SVG picture is drawn on the page's own thread, so
  // cards that fly past while scrolling fast never cost a drawing, nor a
  // bundle loaded.
  const kPicturesPerFrame = 4;
  const pendingPictures = [];
  let picturesQueued = false;

  function queuePicture(img, variant, missing) {
    pendingPictures.push([img, variant, missing]);
    if (picturesQueued) return;
    picturesQueued = true;
    requestAnimationFrame(loadPictures);
  }

  function loadPictures() {
    picturesQueued = false;
    let given = 0;
    while (pendingPictures.length > 0 && given < kPicturesPerFrame) {
      const [img, variant, missing] = pendingPictures.shift();
      if (!img.isConnected) continue;
      withPicture(variant, (text) => {
        if (text === null) missing('図を開けません');
        else if (img.isConnected) img.src = svgUrl(text);
      });
      given++;
    }
    if (pendingPictures.length > 0) {
      picturesQueued = true;
      requestAnimationFrame(loadPictures);
    }
  }

  const displayName = (block) => (block.name === '' ? '（名前なし）' : block.name);

  function marks(block) {
    const box = element('p', 'marks');
    if (block.variants.length > 1)
      box.appendChild(element('span', 'mark differ', '内容が異なる（' + block.variants.length + '種類）'));
    if (block.unusedCount === block.definitions.length) box.appendChild(element('span', 'mark unused', '未使用'));
    else if (block.unusedCount > 0)
      box.appendChild(element('span', 'mark unused-some', '未使用の定義 ' + block.unusedCount + ' 件'));
    if (block.variants.some((v) => v.cyclic)) box.appendChild(element('span', 'mark cyclic', '自分自身を挿入'));
    return box;
  }

  function siteLabel(site) {
    const drawing = drawings[site.drawing];
    return drawing.file + ' #' + site.index;
  }

  const kSitesOnCard = 3;
  const kVariantsOnCard = 4;

  function makeCard(blockIndex) {
    const block = blocks[blockIndex];
    const card = element('article', 'card');
    card.tabIndex = 0;
    card.dataset.block = String(blockIndex);
    if (block.variants.length === 1) {
      card.appendChild(picture(block.variants[0], displayName(block), 'picture'));
    } else {
      const strip = element('div', 'picture variants');
      block.variants.slice(0, kVariantsOnCard).forEach((v, i) => {
        const cell = element('figure', 'variant');
        cell.appendChild(picture(v, displayName(block) + ' 内容' + variantLetter(i), 'thumb'));
        cell.appendChild(element('figcaption', '', variantLetter(i) + '（' + v.definitions + '）'));
        strip.appendChild(cell);
      });
      if (block.variants.length > kVariantsOnCard)
        strip.appendChild(element('span', 'more', '+' + (block.variants.length - kVariantsOnCard)));
      card.appendChild(strip);
    }
    const name = element('h3', block.name === '' ? 'name unnamed' : 'name', displayName(block));
    name.title = block.name;
    card.appendChild(name);
    card.appendChild(marks(block));
    card.appendChild(
      element(
        'p',
        'counts',
        '図面 ' + block.drawingCount + ' 件・定義 ' + block.definitions.length + ' 件・挿入 ' + block.insertionCount + ' 回',
      ),
    );
    const list = element('ul', 'sites');
    for (const site of block.definitions.slice(0, kSitesOnCard)) {
      const item = element('li', site.used ? '' : 'unused');
      item.appendChild(element('span', 'site', siteLabel(site)));
      item.appendChild(element('span', 'times', site.used ? '×' + site.insertions : '未使用'));
      item.title = drawings[site.drawing].path;
      list.appendChild(item);
    }
    if (block.definitions.length > kSitesOnCard)
      list.appendChild(element('li', 'more', 'ほか ' + (block.definitions.length - kSitesOnCard) + ' 件'));
    card.appendChild(list);
    card.addEventListener('click', () => showDetails(blockIndex));
    card.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        showDetails(blockIndex);
      }
    });
    return card;
  }

  // ---- Details of one name ----

  const details = document.getElementById('details');

  function showDetails(blockIndex) {
    const block = blocks[blockIndex];
    document.getElementById('details-name').textContent = displayName(block);
    const marksBox = document.getElementById('details-marks');
    marksBox.replaceChildren(...marks(block).childNodes);
    const variantsBox = document.getElementById('details-variants');
    variantsBox.replaceChildren();
    block.variants.forEach((v, i) => {
      const cell = element('figure', 'variant');
      cell.appendChild(picture(v, displayName(block) + ' 内容' + variantLetter(i), 'large'));
      const caption = element('figcaption', '', '内容 ' + variantLetter(i) + '：定義 ' + v.definitions + ' 件');
      caption.title = v.fingerprint;
      cell.appendChild(caption);
      variantsBox.appendChild(cell);
    });
    const body = details.querySelector('tbody');
    body.replaceChildren();
    for (const site of block.definitions) {
      const row = element('tr', site.used ? '' : 'unused');
      const drawing = drawings[site.drawing];
      row.appendChild(element('td', 'path', drawing.path + (drawing.loaded ? '' : '（読み込み途中で停止）')));
      row.appendChild(element('td', 'number', String(site.index)));
      row.appendChild(element('td', '', variantLetter(site.variant)));
      row.appendChild(element('td', 'number', String(site.insertions)));
      row.appendChild(element('td', '', site.used ? '使用' : '未使用'));
      body.appendChild(row);
    }
    if (typeof details.showModal === 'function') details.showModal();
    else details.setAttribute('open', '');
  }

  // ---- The list: only the rows of cards in view are in the page ----

  const kCardMinWidth = 230;
  const kCardHeight = 300; // as .card's height in catalogue.css
  const kGap = 12;
  let visible = []; // block indices, in the order shown
  let columns = 1;
  let cardWidth = kCardMinWidth;
  const rendered = new Map(); // block index -> card element
  let renderQueued = false;

  function layout() {
    // Twice when the new height brings or takes away the scroll bar, which
    // changes the width the cards have.
    for (let pass = 0; pass < 2; pass++) {
      const width = cardsBox.clientWidth;
      columns = Math.max(1, Math.floor((width + kGap) / (kCardMinWidth + kGap)));
      cardWidth = (width - kGap * (columns - 1)) / columns;
      const rows = Math.ceil(visible.length / columns);
      cardsBox.style.height = (rows > 0 ? rows * (kCardHeight + kGap) - kGap : 0) + 'px';
      if (cardsBox.clientWidth === width) break;
    }
  }

  function render() {
    renderQueued = false;
    const top = cardsBox.getBoundingClientRect().top;
    const rowHeight = kCardHeight + kGap;
    const firstRow = Math.max(0, Math.floor(-top / rowHeight) - 1);
    const lastRow = Math.floor((window.innerHeight - top) / rowHeight) + 1;
    const first = firstRow * columns;
    const last = Math.min(visible.length, (lastRow + 1) * columns);
    const wanted = new Map();
    for (let k = first; k < last; k++) wanted.set(visible[k], k);
    for (const [blockIndex, card] of rendered) {
      if (!wanted.has(blockIndex)) {
        card.remove();
        rendered.delete(blockIndex);
      }
    }
    for (const [blockIndex, k] of wanted) {
      let card = rendered.get(blockIndex);
      if (card === undefined) {
        card = makeCard(blockIndex);
        rendered.set(blockIndex, card);
        cardsBox.appendChild(card);
      }
      const x = (k % columns) * (cardWidth + kGap);
      const y = Math.floor(k / columns) * rowHeight;
      card.style.width = cardWidth + 'px';
      card.style.transform = 'translate(' + x + 'px,' + y + 'px)';
    }
  }

  function queueRender() {
    if (renderQueued) return;
    renderQueued = true;
    requestAnimationFrame(render);
  }

  function clearCards() {
    for (const card of rendered.values()) card.remove();
    rendered.clear();
  }

  function applyFilter() {
    const key = findKey(searchBox.value);
    const typed = searchBox.value !== '';
    const order = sortedIndices(sortBox.value);
    visible = order.filter((i) => {
      const block = blocks[i];
      if (typed && !keyContains(block.keyBytes, key)) return false;
      if (onlyVariants.checked && block.variants.length < 2) return false;
      if (onlyUnused.checked && block.unusedCount === 0) return false;
      return true;
    });
    clearCards();
    layout();
    render();
    emptyNote.hidden = visible.length > 0;
    shownNote.textContent = visible.length === blocks.length ? '全 ' + blocks.length + ' 件' : visible.length + ' 件を表示（全 ' + blocks.length + ' 件）';
  }

  function summary() {
    let differ = 0;
    let unused = 0;
    for (const b of blocks) {
      if (b.variants.length > 1) differ++;
      unused += b.unusedCount;
    }
    const stopped = drawings.filter((d) => !d.loaded).length;
    let text = 'ブロック名 ' + blocks.length + ' 件・図面 ' + drawings.length + ' 件・内容が異なるブロック名 ' + differ + ' 件・未使用の定義 ' + unused + ' 件';
    if (stopped > 0) text += '・読み込みが途中で止まった図面 ' + stopped + ' 件';
    document.getElementById('summary').textContent = text;
  }

  searchBox.addEventListener('input', applyFilter);
  sortBox.addEventListener('change', applyFilter);
  onlyVariants.addEventListener('change', applyFilter);
  onlyUnused.addEventListener('change', applyFilter);
  window.addEventListener('scroll', queueRender, { passive: true });
  window.addEventListener('resize', () => {
    layout();
    queueRender();
  });

  summary();
  applyFilter();
  performance.mark('tessaro-first-cards');

  // For scripts that drive the page (its tests among them).
  window.tessaroCatalogue = {
    findKeyHex: (text) => bytesToHex(findKey(text)),
    keyContainsHex: (rowHex, keyHex) => keyContains(hexToBytes(rowHex), hexToBytes(keyHex)),
    shownNames: () => visible.map((i) => blocks[i].name),
    renderedCards: () => rendered.size,
  };
})();
