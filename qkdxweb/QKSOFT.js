// The look of the catalog tree: icons, indent and whether branches start open.
var theme = {
  folder: 'folder.gif',
  folderOpen: 'folderopen.gif',
  page: 'page.gif',
  indent: 16,
  openLevels: 1
};
