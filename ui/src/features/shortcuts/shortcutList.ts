// Every keyboard shortcut, as the "键盘快捷键" dialog lists them. The menu
// shows the same keys beside its items.
export const SHORTCUTS: readonly { keys: string; what: string }[] = [
  { keys: 'Ctrl+K', what: '快速查找' },
  { keys: 'Ctrl+N', what: '新建（联系人、关系或互动，随当前页面）' },
  { keys: 'Ctrl+F', what: '搜索本页' },
  { keys: 'Ctrl+1', what: '仪表盘' },
  { keys: 'Ctrl+2', what: '联系人' },
  { keys: 'Ctrl+3', what: '关系网' },
  { keys: 'Ctrl+4', what: '互动记录' },
  { keys: 'Ctrl+5', what: '设置' },
  { keys: 'Ctrl+L', what: '锁定' },
  { keys: 'Ctrl+/', what: '键盘快捷键' },
  { keys: 'Esc', what: '关闭对话框' },
  { keys: 'Enter', what: '保存对话框' },
  { keys: 'Tab', what: '移到下一个控件' },
];
