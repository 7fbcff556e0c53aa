// The catalog tree of an exported site. drawTree(id, label, menu, theme) draws the menu array
// into the element `id`: every item is [null, name, address, null, child items...]. Branches
// open and close with a click on their icon or name; names open their page in the frame the
// page's <base> names.
function drawTree(id, label, menu, theme) {
  var host = document.getElementById(id);
  if (!host) return;
  theme = theme || {};
  var folderIcon = theme.folder || 'folder.gif';
  var openIcon = theme.folderOpen || 'folderopen.gif';
  var pageIcon = theme.page || 'page.gif';
  var indent = theme.indent || 16;
  var openLevels = theme.openLevels === undefined ? 1 : theme.openLevels;

  var root = document.createElement('div');
  root.className = 'TreeRoot';
  root.innerHTML = label;
  host.appendChild(root);

  function setOpen(node, open) {
    node.list.style.display = open ? 'block' : 'none';
    node.icon.src = open ? openIcon : folderIcon;
    node.row.setAttribute('data-open', open ? '1' : '0');
  }

  function addItems(parent, items, level) {
    var list = document.createElement('div');
    list.className = 'TreeList';
    for (var i = 0; i < items.length; i++) {
      var item = items[i];
      if (!item || item.length < 3) continue;
      var children = item.slice(4);
      var row = document.createElement('div');
      row.className = 'TreeItem';
      row.style.paddingLeft = (level * indent) + 'px';
      var icon = document.createElement('img');
      icon.border = 0;
      icon.className = 'TreeIcon';
      icon.src = children.length ? folderIcon : pageIcon;
      var link = document.createElement('a');
      link.className = 'TreeLink';
      link.href = item[2];
      link.appendChild(document.createTextNode(item[1]));
      row.appendChild(icon);
      row.appendChild(link);
      list.appendChild(row);
      if (children.length) {
        var node = { row: row, icon: icon, list: addItems(list, children, level + 1) };
        (function (n) {
          var toggle = function () {
            setOpen(n, n.row.getAttribute('data-open') !== '1');
          };
          n.icon.onclick = toggle;
          n.row.lastChild.addEventListener('click', function () {
            if (n.row.getAttribute('data-open') !== '1') setOpen(n, true);
          });
        })(node);
        setOpen(node, level < openLevels - 1);
      }
    }
    parent.appendChild(list);
    return list;
  }

  addItems(host, menu || [], 0);
}
